// Fuzz target of the T-SQL lexer and parser: any byte string either parses or is refused with a
// provider error; nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ado/provider.h"
#include "platform/tsql/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        qv::tsql::Batch batch = qv::tsql::Parse(text);
        (void)batch;
    } catch (const qv::ado::ProviderError&) {
    }
    try {
        qv::tsql::Query query = qv::tsql::ParseQuery(text);
        (void)query;
    } catch (const qv::ado::ProviderError&) {
    }
    return 0;
}
