#include "platform/zip/entry_reader.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "platform/vb/cp950.h"
#include "platform/zip/archive_maker.h"
#include "support/temp_home.h"

namespace qv::zip {
namespace {

namespace fs = std::filesystem;
using qv::testing::ArchiveEntry;
using qv::testing::MakeArchive;

constexpr std::string_view kPassword = "qv-secret";
constexpr std::size_t kLocalFlags = 6, kLocalMethod = 8, kLocalTime = 10, kLocalCompressed = 18;
constexpr std::size_t kCentralFlags = 8, kCentralMethod = 10, kCentralTime = 12, kCentralCompressed = 20,
                      kCentralUncompressed = 24;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// An ini text long enough to span several inflate buffers, and to shrink when deflated.
std::string LongIni() {
    std::string text = "[Drevona]\r\n";
    for (int i = 0; i < 3000; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i * 7919) + "\r\n";
    return text;
}

ArchiveEntry Entry(std::string name, std::string data, zip_int32_t compression, zip_uint16_t encryption = ZIP_EM_NONE,
                   std::string password = std::string(kPassword)) {
    ArchiveEntry entry(std::move(name), std::move(data), encryption, std::move(password));
    entry.compression = compression;
    return entry;
}

void Put16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint16_t Get16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                  << 8);
}

// Where the (first) central directory header starts.
std::size_t Central(const std::string& bytes) {
    return bytes.find(std::string("PK\x01\x02", 4));
}

class EntryReaderTest : public ::testing::Test {
protected:
    // The bytes of a real archive made of `entries`.
    std::string Archive(const std::vector<ArchiveEntry>& entries) {
        MakeArchive(path, entries);
        return ReadFile(path);
    }

    qv::testing::TempHome home;
    fs::path path = home.path() / "qvstart.set";
};

TEST_F(EntryReaderTest, ReadsStoredAndDeflatedEntriesWithAndWithoutTraditionalEncryption) {
    struct Case {
        zip_int32_t compression;
        zip_uint16_t encryption;
        std::string data;
        std::uint16_t method;  // as the archive stores it
    };
    const std::string short_ini = "[Drevona]\r\nUserId=abc\r\nUserPwd=def\r\n";
    const Case cases[] = {
        {ZIP_CM_STORE, ZIP_EM_NONE, short_ini, 0},          {ZIP_CM_DEFLATE, ZIP_EM_NONE, LongIni(), 8},
        {ZIP_CM_STORE, ZIP_EM_TRAD_PKWARE, short_ini, 0},   {ZIP_CM_DEFLATE, ZIP_EM_TRAD_PKWARE, LongIni(), 8},
        {ZIP_CM_DEFLATE, ZIP_EM_TRAD_PKWARE, short_ini, 8}, {ZIP_CM_STORE, ZIP_EM_NONE, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "method " << c.method << " encryption " << c.encryption << " size " << c.data.size());
        const std::string bytes = Archive({Entry("qvsetup.ini", c.data, c.compression, c.encryption)});
        ASSERT_EQ(Get16(bytes, Central(bytes) + kCentralMethod), c.method);
        const EntryReading reading = ReadEntry(bytes, "qvsetup.ini", kPassword);
        EXPECT_EQ(reading.status, EntryStatus::kRead);
        EXPECT_EQ(reading.data, c.data);
        EXPECT_EQ(reading.entries, 1u);
    }
}

TEST_F(EntryReaderTest, FindsAnEntryByItsDecodedNameAmongOthers) {
    const std::string bytes = Archive({
        Entry("first.txt", "one", ZIP_CM_DEFLATE),
        Entry(vb::ToCp950("股票.ini"), "two", ZIP_CM_STORE, ZIP_EM_TRAD_PKWARE),
        Entry("sub\\qvstart.ini", "three", ZIP_CM_DEFLATE, ZIP_EM_TRAD_PKWARE),
    });
    struct Case {
        std::string name;
        EntryStatus status;
        std::string data;
    };
    const Case cases[] = {
        {"股票.ini", EntryStatus::kRead, "two"},   {"sub/qvstart.ini", EntryStatus::kRead, "three"},
        {"first.txt", EntryStatus::kRead, "one"},  {"qvstart.ini", EntryStatus::kNotFound, ""},
        {"FIRST.TXT", EntryStatus::kNotFound, ""}, {"", EntryStatus::kNotFound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EntryReading reading = ReadEntry(bytes, c.name, kPassword);
        EXPECT_EQ(reading.status, c.status);
        EXPECT_EQ(reading.data, c.data);
        EXPECT_EQ(reading.entries, 3u);
    }
}

// A wrong password that passes the one-byte check of the cipher header, found with libzip, which opens
// such an entry and fails only on reading it.
std::string PasswordPassingTheQuickCheck(const fs::path& archive, const char* name) {
    int error = 0;
    zip_t* opened = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!opened) return {};
    std::string found;
    for (int i = 0; i < 10000 && found.empty(); ++i) {
        const std::string guess = "guess" + std::to_string(i);
        if (zip_file_t* file = zip_fopen_encrypted(opened, name, 0, guess.c_str())) {
            zip_fclose(file);
            found = guess;
        }
    }
    zip_discard(opened);
    return found;
}

TEST_F(EntryReaderTest, AWrongOrMissingPasswordIsABadPassword) {
    for (const zip_int32_t compression : {ZIP_CM_STORE, ZIP_CM_DEFLATE}) {
        SCOPED_TRACE(compression);
        const std::string bytes = Archive({Entry("qvsetup.ini", LongIni(), compression, ZIP_EM_TRAD_PKWARE)});
        const std::string passing = PasswordPassingTheQuickCheck(path, "qvsetup.ini");
        ASSERT_FALSE(passing.empty());
        for (const std::string& password : {std::string("wrong"), std::string(), passing}) {
            SCOPED_TRACE(password);
            const EntryReading reading = ReadEntry(bytes, "qvsetup.ini", password);
            EXPECT_EQ(reading.status, EntryStatus::kBadPassword);
            EXPECT_EQ(reading.data, "");
        }
    }
}

// libzip and Info-ZIP write encrypted entries with their sizes and CRC-32 after the data, and the cipher
// header then repeats the high byte of the modification time (libzip takes the time of making); other
// makers write them in front and repeat the high byte of the CRC-32. The data is chosen so that its
// CRC-32 has the high byte of the time: the archive fits both forms, and once the flag is cleared and
// the time changed, only the CRC-32 opens it.
TEST_F(EntryReaderTest, TheCipherHeaderIsCheckedAgainstTheTimeOrTheCrc) {
    const auto crc_high_byte = [](const std::string& data) {
        return crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())) >> 24;
    };
    std::string data = "[Drevona]\r\n";
    std::string made;
    // Made again when the clock moved on to another time byte in between.
    for (int attempt = 0; attempt < 3; ++attempt) {
        made = Archive({Entry("qvsetup.ini", data, ZIP_CM_STORE, ZIP_EM_TRAD_PKWARE)});
        const unsigned time_byte = static_cast<unsigned char>(made[kLocalTime + 1]);
        if (crc_high_byte(data) == time_byte) break;
        for (int i = 0; crc_high_byte(data) != time_byte; ++i)
            data = "[Drevona]\r\nUserId=" + std::to_string(i) + "\r\n";
    }
    ASSERT_EQ(crc_high_byte(data), static_cast<unsigned char>(made[kLocalTime + 1]));
    const std::size_t central = Central(made);
    ASSERT_TRUE(Get16(made, kLocalFlags) & 0x0008) << "libzip writes a data descriptor";
    struct Case {
        std::string what;
        bool descriptor;
        bool time_changed;
        EntryStatus status;
    };
    const Case cases[] = {
        {"as made", true, false, EntryStatus::kRead},
        {"the time changed", true, true, EntryStatus::kBadPassword},
        {"no data descriptor", false, false, EntryStatus::kRead},
        {"no data descriptor, the time changed", false, true, EntryStatus::kRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = made;
        if (!c.descriptor) {
            Put16(bytes, kLocalFlags, Get16(bytes, kLocalFlags) & ~0x0008);
            Put16(bytes, central + kCentralFlags, Get16(bytes, central + kCentralFlags) & ~0x0008);
        }
        if (c.time_changed) {
            Put16(bytes, kLocalTime, Get16(bytes, kLocalTime) ^ 0x0800);
            Put16(bytes, central + kCentralTime, Get16(bytes, central + kCentralTime) ^ 0x0800);
        }
        const EntryReading reading = ReadEntry(bytes, "qvsetup.ini", kPassword);
        EXPECT_EQ(reading.status, c.status);
        EXPECT_EQ(reading.data, c.status == EntryStatus::kRead ? data : "");
    }
}

TEST_F(EntryReaderTest, DamagedArchivesAreToldApart) {
    const std::string ini = LongIni();
    struct Case {
        std::string what;
        zip_int32_t compression;
        zip_uint16_t encryption;
        void (*damage)(std::string& bytes);
        EntryStatus status;
    };
    const auto flip_data_byte = [](std::string& bytes) { bytes[Central(bytes) / 2] ^= 0x20; };
    const Case cases[] = {
        {"a flipped data byte", ZIP_CM_STORE, ZIP_EM_NONE, flip_data_byte, EntryStatus::kDamaged},
        {"a flipped data byte", ZIP_CM_DEFLATE, ZIP_EM_NONE, flip_data_byte, EntryStatus::kDamaged},
        // Deciphered garbage reads as a wrong password, as the zip control reports it.
        {"a flipped data byte", ZIP_CM_DEFLATE, ZIP_EM_TRAD_PKWARE, flip_data_byte, EntryStatus::kBadPassword},
        {"cut in half", ZIP_CM_DEFLATE, ZIP_EM_NONE, [](std::string& b) { b.resize(b.size() / 2); },
         EntryStatus::kDamaged},
        {"its last byte cut", ZIP_CM_STORE, ZIP_EM_NONE, [](std::string& b) { b.pop_back(); }, EntryStatus::kDamaged},
        {"no bytes", ZIP_CM_STORE, ZIP_EM_NONE, [](std::string& b) { b.clear(); }, EntryStatus::kDamaged},
        {"no zip at all", ZIP_CM_STORE, ZIP_EM_NONE, [](std::string& b) { b = "[Drevona]\r\nUserId=x\r\n"; },
         EntryStatus::kDamaged},
        {"data cut from the front", ZIP_CM_STORE, ZIP_EM_NONE, [](std::string& b) { b.erase(0, 64); },
         EntryStatus::kDamaged},
        {"a declared size smaller than the data", ZIP_CM_DEFLATE, ZIP_EM_NONE,
         [](std::string& b) { Put32(b, Central(b) + kCentralUncompressed, 100); }, EntryStatus::kDamaged},
        {"a declared size larger than the data", ZIP_CM_DEFLATE, ZIP_EM_NONE,
         [](std::string& b) { Put32(b, Central(b) + kCentralUncompressed, 0xFFFFFFF0u); }, EntryStatus::kDamaged},
        {"a stored size that differs", ZIP_CM_STORE, ZIP_EM_NONE,
         [](std::string& b) { Put32(b, Central(b) + kCentralUncompressed, 1000); }, EntryStatus::kDamaged},
        {"a compressed size beyond the file", ZIP_CM_DEFLATE, ZIP_EM_NONE,
         [](std::string& b) { Put32(b, Central(b) + kCentralCompressed, 0xFFFFFF00u); }, EntryStatus::kDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << ", method " << c.compression << ", encryption " << c.encryption);
        std::string bytes = Archive({Entry("qvsetup.ini", ini, c.compression, c.encryption)});
        c.damage(bytes);
        const EntryReading reading = ReadEntry(bytes, "qvsetup.ini", kPassword);
        EXPECT_EQ(reading.status, c.status);
        EXPECT_EQ(reading.data, "");
    }
}

TEST_F(EntryReaderTest, WhatItDoesNotReadIsUnsupported) {
    const std::string ini = "[Drevona]\r\nUserId=abc\r\n";
    struct Case {
        std::string what;
        ArchiveEntry entry;
        void (*change)(std::string& bytes);
    };
    const auto keep = [](std::string&) {};
    ArchiveEntry link("qvsetup.ini", "elsewhere.ini", ZIP_EM_NONE, "", true);
    const Case cases[] = {
        {"AES-128", Entry("qvsetup.ini", ini, ZIP_CM_DEFLATE, ZIP_EM_AES_128), keep},
        {"AES-256", Entry("qvsetup.ini", ini, ZIP_CM_STORE, ZIP_EM_AES_256), keep},
        {"a symbolic link", link, keep},
        {"another method", Entry("qvsetup.ini", ini, ZIP_CM_STORE),
         [](std::string& b) {
             Put16(b, kLocalMethod, 12);
             Put16(b, Central(b) + kCentralMethod, 12);
         }},
        {"a zip64 size", Entry("qvsetup.ini", ini, ZIP_CM_STORE),
         [](std::string& b) {
             Put32(b, kLocalCompressed, 0xFFFFFFFFu);
             Put32(b, Central(b) + kCentralCompressed, 0xFFFFFFFFu);
         }},
        {"a second disk", Entry("qvsetup.ini", ini, ZIP_CM_STORE), [](std::string& b) { Put16(b, b.size() - 18, 1); }},
        {"data in front of the archive", Entry("qvsetup.ini", ini, ZIP_CM_STORE),
         [](std::string& b) { b.insert(0, "MZ-stub"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = Archive({c.entry});
        c.change(bytes);
        const EntryReading reading = ReadEntry(bytes, "qvsetup.ini", kPassword);
        EXPECT_EQ(reading.status, EntryStatus::kUnsupported);
        EXPECT_EQ(reading.data, "");
    }
}

}  // namespace
}  // namespace qv::zip
