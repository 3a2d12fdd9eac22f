// Fuzz target of the in-memory zip entry reader: any byte string is an archive. Reading an entry by the
// names and passwords the corpus archives use answers a status; nothing may read outside the input,
// inflate past an entry's declared size, escape or crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/zip/entry_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view archive(reinterpret_cast<const char*>(data), size);
    for (const std::string_view name : {"qvsetup.ini", "a.txt"})
        for (const std::string_view password : {"", "secret"}) qv::zip::ReadEntry(archive, name, password);
    return 0;
}
