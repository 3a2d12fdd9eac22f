// The seam between the zip control and its archive module, libqvlink_zip.so: the module carries libzip
// (and libcrypto under it), so that they are loaded only when the zip control first opens an archive.
// The module reads and writes entries; the choice of entries and every check of where they may land
// stay with the zip control. The module exports one C function, kZipArchiveEntry, that hands out the
// table below. Result codes are the zip control's. One archive serves one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/zip/zip_control.h"

namespace qv::zip {

// One open archive; the module's own.
struct ZipArchive;

// Receives an entry's data piece by piece; false stops the reading.
using EntryDataReceiver = std::function<bool(std::string_view data)>;

struct ZipArchiveFunctions {
    // Opens the archive at `path` to read it, or to add to it when `create` (made when missing). Null
    // when there is no archive there or it is not a zip archive.
    ZipArchive* (*open)(const char* path, bool create);
    // Closes the archive without writing anything.
    void (*discard)(ZipArchive* archive);
    // Writes what was added and closes the archive, which is gone either way: kSuccess or kWriteFile.
    int (*commit)(ZipArchive* archive);
    // The password encrypted entries are read with.
    void (*set_password)(ZipArchive* archive, const char* password);
    std::int64_t (*entry_count)(ZipArchive* archive);
    // The entry's name as stored, byte for byte; null when it cannot be read.
    const char* (*raw_name)(ZipArchive* archive, std::uint64_t index);
    // True when the entry is a Unix symbolic link.
    bool (*is_symlink)(ZipArchive* archive, std::uint64_t index);
    // Hands the entry's data to `receiver`: kSuccess; kWriteFile when the receiver stopped; kBadPassword,
    // kUnsupported or kReadArchive when the data cannot be had.
    int (*read_entry)(ZipArchive* archive, std::uint64_t index, const EntryDataReceiver& receiver);
    // Adds the file `path` as the entry `entry_name` (UTF-8), replacing an entry of that name, encrypted
    // by `method` when `password` is not empty: kSuccess, kWriteFile or kUnsupported.
    int (*add_file)(ZipArchive* archive, const char* entry_name, const char* path, Encryption method,
                    const char* password);
};

// The module's file name (platform/system/module_loader.h finds it).
inline constexpr const char* kZipArchiveModule = "libqvlink_zip.so";
// Its entry: const ZipArchiveFunctions* qvlink_zip_archive_functions().
inline constexpr const char* kZipArchiveEntry = "qvlink_zip_archive_functions";

}  // namespace qv::zip
