// The Unicode module's functions, loaded on first use. Any thread.
#include "platform/vb/unicode.h"

#include "platform/system/module_loader.h"
#include "qvlink/errors.h"

namespace qv::vb::unicode {
namespace {

const UnicodeFunctions& Functions() {
    static const auto loaded = platform::LoadModuleTable<UnicodeFunctions>(kUnicodeModule, kUnicodeEntry);
    if (loaded.table == nullptr) throw Error(48, ErrorDescription(48) + ": " + loaded.failure);
    return *loaded.table;
}

}  // namespace

char32_t ToUpperBeyondAscii(char32_t c) {
    return Functions().to_upper(c);
}

char32_t ToLowerBeyondAscii(char32_t c) {
    return Functions().to_lower(c);
}

char32_t FoldCaseBeyondAscii(char32_t c) {
    return Functions().fold_case(c);
}

UCollator* OpenCollator(const char* locale, bool root_script_order) {
    return Functions().open_collator(locale, root_script_order);
}

UCollator* CloneCollator(const UCollator* collator) {
    return Functions().clone_collator(collator);
}

void CloseCollator(UCollator* collator) {
    Functions().close_collator(collator);
}

void IgnoreAccents(UCollator* collator) {
    Functions().ignore_accents(collator);
}

char32_t BaseLetterBeyondAscii(char32_t c) {
    return Functions().base_letter(c);
}

std::optional<int> CollateUtf8(UCollator* collator, std::string_view a, std::string_view b) {
    int order = 0;
    if (!Functions().collate_utf8(collator, a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                                  static_cast<std::int32_t>(b.size()), &order))
        return std::nullopt;
    return order;
}

}  // namespace qv::vb::unicode
