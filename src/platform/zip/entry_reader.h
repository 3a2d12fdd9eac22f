// Reads one entry of a zip archive held in memory, without writing anything anywhere: the entry is
// found by name in the central directory, deciphered (traditional PKWARE encryption), inflated and
// checked against its CRC-32 and sizes. It handles the common archives only; for anything else it
// answers kUnsupported, and the caller turns to the zip control. Pure; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::zip {

enum class EntryStatus {
    kRead,         // `data` holds the entry's bytes
    kNotFound,     // no entry of that name
    kBadPassword,  // an encrypted entry and a missing or wrong password
    kDamaged,      // the archive or the entry does not check out: not a zip archive, cut short, bad sizes,
                   // a bad deflate stream or a CRC-32 that does not match
    kUnsupported,  // what this reader does not handle: AES or strong encryption, methods other than stored
                   // and deflated, zip64, archives on several disks or with data before them, symbolic
                   // links, a name found twice
};

struct EntryReading {
    EntryStatus status = EntryStatus::kDamaged;
    std::string data;
    std::size_t entries = 0;  // how many entries the central directory lists (once it could be read)
};

// The entry of `archive` (the archive's whole content) whose name, decoded as the zip control decodes
// names (DecodeEntryName), is `name`; an encrypted entry is deciphered with `password`. No more than
// the entry's declared size is ever inflated.
EntryReading ReadEntry(std::string_view archive, std::string_view name, std::string_view password);

}  // namespace qv::zip
