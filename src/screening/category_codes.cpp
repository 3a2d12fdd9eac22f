// Aspect codes and the per-period connective (see category_codes.h).
#include "screening/category_codes.h"

#include <string_view>
#include <utility>

namespace qv::screening {

std::string FunStr_AspectCode(const std::string& name) {
    static constexpr std::pair<std::string_view, std::string_view> kAspects[] = {
        {"組合篩選", "0"},     {"基本面篩選", "1"},   {"技術面篩選", "3"},   {"籌碼面篩選", "2"},
        {"消息面篩選", "4"},   {"概念排名篩選", "6"}, {"概念比重篩選", "5"}, {"區間排名篩選", "7"},
        {"區間增減篩選", "E"}, {"多空評鑑篩選", "I"}, {"自訂報表篩選", "F"}, {"多面向篩選", "T"}};
    for (const auto& [category, code] : kAspects)
        if (name == category) return std::string(code);
    return {};
}

std::string FunStr_JoinWord(const std::string& code) {
    return code == "0" ? " or " : " and ";
}

}  // namespace qv::screening
