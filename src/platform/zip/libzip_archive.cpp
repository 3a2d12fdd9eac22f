// The archive module over libzip (see zip_archive_module.h): built as libqvlink_zip.so, loaded by the
// library the first time the zip control opens an archive. Reads traditional PKWARE and AES archives.
#include <sys/stat.h>
#include <zip.h>

#include <memory>

#include "platform/zip/zip_archive_module.h"

namespace qv::zip {

struct ZipArchive {
    zip_t* handle;
};

namespace {

ZipArchive* Open(const char* path, bool create) {
    int error = 0;
    zip_t* handle = zip_open(path, create ? ZIP_CREATE : ZIP_RDONLY, &error);
    return handle ? new ZipArchive{handle} : nullptr;
}

void Discard(ZipArchive* archive) {
    zip_discard(archive->handle);
    delete archive;
}

int Commit(ZipArchive* archive) {
    const bool written = zip_close(archive->handle) == 0;
    if (!written) zip_discard(archive->handle);
    delete archive;
    return written ? kSuccess : kWriteFile;
}

void SetPassword(ZipArchive* archive, const char* password) {
    zip_set_default_password(archive->handle, password);
}

std::int64_t EntryCount(ZipArchive* archive) {
    return zip_get_num_entries(archive->handle, 0);
}

const char* RawName(ZipArchive* archive, std::uint64_t index) {
    return zip_get_name(archive->handle, index, ZIP_FL_ENC_RAW);
}

bool IsSymlink(ZipArchive* archive, std::uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive->handle, index, 0, &opsys, &attributes) != 0) return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Maps a libzip error of opening or reading an entry to a result code.
int EntryErrorCode(int zip_error) {
    switch (zip_error) {
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD: return kBadPassword;
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_COMPNOTSUPP: return kUnsupported;
        default: return kReadArchive;
    }
}

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

int ReadEntry(ZipArchive* archive, std::uint64_t index, const EntryDataReceiver& receiver) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool encrypted = zip_stat_index(archive->handle, index, 0, &stat) == 0 &&
                           (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive->handle, index, 0));
    if (!entry) return EntryErrorCode(zip_error_code_zip(zip_get_error(archive->handle)));
    char buffer[64 * 1024];
    while (true) {
        const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
        if (got < 0) {
            const int error = zip_error_code_zip(zip_file_get_error(entry.get()));
            // A wrong password passes the one-byte quick check of traditional encryption once in 256
            // tries; its entry then reads as garbage, failing decompression or the checksum.
            const bool bad_data = error == ZIP_ER_CRC || error == ZIP_ER_ZLIB || error == ZIP_ER_COMPRESSED_DATA;
            return bad_data && encrypted ? kBadPassword : EntryErrorCode(error);
        }
        if (got == 0) return kSuccess;
        if (!receiver(std::string_view(buffer, static_cast<std::size_t>(got)))) return kWriteFile;
    }
}

int AddFile(ZipArchive* archive, const char* entry_name, const char* path, Encryption method, const char* password) {
    zip_source_t* source = zip_source_file(archive->handle, path, 0, -1);
    if (!source) return kWriteFile;
    const zip_int64_t index = zip_file_add(archive->handle, entry_name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return kWriteFile;
    }
    const zip_uint16_t libzip_method = method == Encryption::kAes128   ? ZIP_EM_AES_128
                                       : method == Encryption::kAes256 ? ZIP_EM_AES_256
                                                                       : ZIP_EM_TRAD_PKWARE;
    if (*password != '\0' &&
        zip_file_set_encryption(archive->handle, static_cast<zip_uint64_t>(index), libzip_method, password) != 0)
        return kUnsupported;
    return kSuccess;
}

constexpr ZipArchiveFunctions kLibzipArchive{.open = Open,
                                             .discard = Discard,
                                             .commit = Commit,
                                             .set_password = SetPassword,
                                             .entry_count = EntryCount,
                                             .raw_name = RawName,
                                             .is_symlink = IsSymlink,
                                             .read_entry = ReadEntry,
                                             .add_file = AddFile};

}  // namespace
}  // namespace qv::zip

extern "C" __attribute__((visibility("default"))) const qv::zip::ZipArchiveFunctions* qvlink_zip_archive_functions() {
    return &qv::zip::kLibzipArchive;
}
