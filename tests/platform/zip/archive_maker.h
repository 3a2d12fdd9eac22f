// Makes real zip archives for tests straight through libzip, independent of the zip control: entries
// with any raw name (also names that try to leave the target folder), encrypted entries and symbolic
// links, stored or deflated.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::testing {

struct ArchiveEntry {
    ArchiveEntry(std::string raw_name, std::string data, zip_uint16_t encryption = ZIP_EM_NONE,
                 std::string password = {}, bool symlink = false)
        : raw_name(std::move(raw_name)),
          data(std::move(data)),
          encryption(encryption),
          password(std::move(password)),
          symlink(symlink) {}
    std::string raw_name;  // stored byte for byte
    std::string data;
    zip_uint16_t encryption;  // ZIP_EM_NONE, ZIP_EM_TRAD_PKWARE, ZIP_EM_AES_128, ZIP_EM_AES_256
    std::string password;
    bool symlink;                              // a Unix symbolic link whose target is `data`
    zip_int32_t compression = ZIP_CM_DEFAULT;  // ZIP_CM_STORE or ZIP_CM_DEFLATE to choose
};

inline void MakeArchive(const std::filesystem::path& path, const std::vector<ArchiveEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot make the test archive");
    for (const auto& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.raw_name.c_str(), source, ZIP_FL_ENC_RAW);
        if (index < 0) throw std::runtime_error("cannot add " + entry.raw_name);
        const auto at = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, at, entry.compression, 0);
        if (entry.encryption != ZIP_EM_NONE)
            zip_file_set_encryption(archive, at, entry.encryption, entry.password.c_str());
        if (entry.symlink) zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write the test archive");
}

}  // namespace qv::testing
