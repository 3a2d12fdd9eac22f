// The zip structures read here: the end-of-central-directory record (found from the end of the
// archive, behind an optional comment), the central directory's file headers, and the local header in
// front of the entry's data. Every offset and size is checked against the archive before it is used.
#include "platform/zip/entry_reader.h"

#include <zlib.h>

#include <cstdint>
#include <optional>

#include "platform/zip/entry_name.h"
#include "platform/zip/traditional_cipher.h"

namespace qv::zip {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50u;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50u;
constexpr std::uint32_t kCentralSignature = 0x02014b50u;
constexpr std::uint32_t kLocalSignature = 0x04034b50u;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::size_t kCipherHeaderSize = 12;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
constexpr std::uint16_t kFlagMaskedDirectory = 0x2000;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFFu;
constexpr unsigned kUnixHost = 3;
constexpr std::uint32_t kFileTypeMask = 0170000;
constexpr std::uint32_t kSymbolicLink = 0120000;

std::uint16_t U16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                  << 8);
}

std::uint32_t U32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(U16(bytes, at)) | static_cast<std::uint32_t>(U16(bytes, at + 2)) << 16;
}

// What the central directory says of one entry.
struct CentralEntry {
    std::uint16_t made_by = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t modified_time = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressed = 0;
    std::uint32_t uncompressed = 0;
    std::uint32_t external_attributes = 0;
    std::uint32_t local_offset = 0;
};

CentralEntry ParseCentral(std::string_view archive, std::size_t at) {
    return {U16(archive, at + 4),  U16(archive, at + 8),  U16(archive, at + 10),
            U16(archive, at + 12), U32(archive, at + 16), U32(archive, at + 20),
            U32(archive, at + 24), U32(archive, at + 38), U32(archive, at + 42)};
}

// Where the end-of-central-directory record starts: the last signature whose record and comment fit.
std::optional<std::size_t> FindEnd(std::string_view archive) {
    if (archive.size() < kEndSize) return std::nullopt;
    const std::size_t last = archive.size() - kEndSize;
    const std::size_t first = last > kMaxComment ? last - kMaxComment : 0;
    for (std::size_t at = last + 1; at-- > first;) {
        if (U32(archive, at) == kEndSignature && at + kEndSize + U16(archive, at + 20) <= archive.size()) return at;
    }
    return std::nullopt;
}

bool IsSymbolicLink(const CentralEntry& entry) {
    return (entry.made_by >> 8) == kUnixHost && ((entry.external_attributes >> 16) & kFileTypeMask) == kSymbolicLink;
}

// Raw deflate data inflated to exactly `size` bytes; nothing when the stream is bad, ends early or
// would give more than `size`.
std::optional<std::string> Inflate(std::string_view deflated, std::size_t size) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    std::string out;
    char buffer[16 * 1024];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = sizeof buffer - stream.avail_out;
        if (produced > size - out.size()) {
            result = Z_DATA_ERROR;
            break;
        }
        out.append(buffer, produced);
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || out.size() != size) return std::nullopt;
    return out;
}

EntryReading Answer(EntryStatus status, std::size_t entries) {
    return {status, {}, entries};
}

// The data of `entry`, whose local header lies before `data_end` (where the central directory starts).
EntryReading ReadData(std::string_view archive, std::size_t data_end, const CentralEntry& entry,
                      std::string_view password, std::size_t entries) {
    const auto answer = [entries](EntryStatus status) { return Answer(status, entries); };
    const bool encrypted = entry.flags & kFlagEncrypted;
    if (entry.method != kStored && entry.method != kDeflated) return answer(EntryStatus::kUnsupported);
    if (entry.flags & (kFlagStrongEncryption | kFlagMaskedDirectory)) return answer(EntryStatus::kUnsupported);
    if (IsSymbolicLink(entry)) return answer(EntryStatus::kUnsupported);
    if (entry.compressed == kZip64Marker || entry.uncompressed == kZip64Marker || entry.local_offset == kZip64Marker)
        return answer(EntryStatus::kUnsupported);

    const std::size_t local = entry.local_offset;
    if (local > data_end || data_end - local < kLocalSize || U32(archive, local) != kLocalSignature)
        return answer(EntryStatus::kDamaged);
    const std::size_t data_at = local + kLocalSize + U16(archive, local + 26) + U16(archive, local + 28);
    if (data_at > data_end || data_end - data_at < entry.compressed) return answer(EntryStatus::kDamaged);
    std::string payload(archive.substr(data_at, entry.compressed));

    if (encrypted) {
        if (password.empty()) return answer(EntryStatus::kBadPassword);
        if (payload.size() < kCipherHeaderSize) return answer(EntryStatus::kDamaged);
        TraditionalCipher cipher(password);
        cipher.Decipher(payload);
        // The last byte of the cipher header repeats the high byte of the CRC-32, or of the modification
        // time when the sizes and CRC-32 follow the data.
        const auto check = static_cast<unsigned char>(payload[kCipherHeaderSize - 1]);
        const unsigned expected = (entry.flags & kFlagDataDescriptor) ? entry.modified_time >> 8 : entry.crc >> 24;
        if (check != expected) return answer(EntryStatus::kBadPassword);
        payload.erase(0, kCipherHeaderSize);
    }

    if (entry.method == kStored && payload.size() != entry.uncompressed) return answer(EntryStatus::kDamaged);
    std::optional<std::string> data =
        entry.method == kDeflated ? Inflate(payload, entry.uncompressed) : std::optional(std::move(payload));
    const bool checks_out =
        data && crc32(0L, reinterpret_cast<const Bytef*>(data->data()), static_cast<uInt>(data->size())) == entry.crc;
    // A wrong password passes the one-byte check once in 256 tries; its data then reads as garbage.
    if (!checks_out) return answer(encrypted ? EntryStatus::kBadPassword : EntryStatus::kDamaged);
    return {EntryStatus::kRead, std::move(*data), entries};
}

}  // namespace

EntryReading ReadEntry(std::string_view archive, std::string_view name, std::string_view password) {
    const auto end = FindEnd(archive);
    if (!end) return Answer(EntryStatus::kDamaged, 0);
    if (*end >= kZip64LocatorSize && U32(archive, *end - kZip64LocatorSize) == kZip64LocatorSignature)
        return Answer(EntryStatus::kUnsupported, 0);
    const std::uint16_t this_disk = U16(archive, *end + 4), directory_disk = U16(archive, *end + 6);
    const std::uint16_t on_this_disk = U16(archive, *end + 8), entries = U16(archive, *end + 10);
    const std::uint32_t directory_size = U32(archive, *end + 12), directory_at = U32(archive, *end + 16);
    if (this_disk != 0 || directory_disk != 0 || on_this_disk != entries || entries == 0xFFFF ||
        directory_size == kZip64Marker || directory_at == kZip64Marker)
        return Answer(EntryStatus::kUnsupported, 0);
    if (directory_at > *end || *end - directory_at < directory_size) return Answer(EntryStatus::kDamaged, 0);
    if (directory_at + directory_size != *end) return Answer(EntryStatus::kUnsupported, 0);

    std::optional<CentralEntry> found;
    std::size_t at = directory_at;
    for (std::uint16_t i = 0; i < entries; ++i) {
        if (*end - at < kCentralSize || U32(archive, at) != kCentralSignature)
            return Answer(EntryStatus::kDamaged, entries);
        const std::size_t name_size = U16(archive, at + 28);
        const std::size_t record_size = kCentralSize + name_size + U16(archive, at + 30) + U16(archive, at + 32);
        if (*end - at < record_size) return Answer(EntryStatus::kDamaged, entries);
        if (DecodeEntryName(archive.substr(at + kCentralSize, name_size)) == name) {
            if (found) return Answer(EntryStatus::kUnsupported, entries);
            found = ParseCentral(archive, at);
        }
        at += record_size;
    }
    if (at != *end) return Answer(EntryStatus::kDamaged, entries);
    if (!found) return Answer(EntryStatus::kNotFound, entries);
    return ReadData(archive, directory_at, *found, password, entries);
}

}  // namespace qv::zip
