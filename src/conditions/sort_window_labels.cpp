// Sort keys, window texts and period-relation labels of the advanced-query builders.
#include "conditions/sort_window_labels.h"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::conditions {
namespace {

bool IsOneOf(const std::string& value, std::initializer_list<std::string_view> choices) {
    for (std::string_view choice : choices)
        if (value == choice) return true;
    return false;
}

// The processing codes that compute over the whole window rather than one period of it.
bool IsOverallCode(const std::string& processing_code) {
    return IsOneOf(processing_code, {"14", "15", "16", "17", "18", "19", "22"});
}

std::string RemoveTop(const std::string& text) {
    return vb::Replace(text, "TOP", "");
}

}  // namespace

std::string GFunStr_AddOrderBy(const std::string& sort_mode, const std::string& key, const std::string& list) {
    const std::string suffix = IsOneOf(sort_mode, {"2", "主要遞減", "4", "次要遞減"}) ? " Desc " : "";
    if (IsOneOf(sort_mode, {"1", "主要遞增", "2", "主要遞減"})) {
        std::string result = key + suffix;
        if (!list.empty()) result += "," + list;
        return result;
    }
    if (IsOneOf(sort_mode, {"3", "次要遞增", "4", "次要遞減"})) {
        std::string result = list;
        if (!list.empty()) result += ",";
        return result + key + suffix;
    }
    return list;
}

std::array<std::string, 4> GFunAry_ParseTopSpec(const std::string& window_kind, const std::string& window_text,
                                                const std::string& latest_period) {
    if (window_kind == "3") {
        const char* separator = vb::InStr(window_text, "-", vb::CompareMode::Text) > 0 ? "-" : ",";
        const std::vector<std::string> parts = vb::Split(window_text, separator);
        // An empty window text has no ends at all.
        const std::string first = parts.empty() ? std::string() : parts.front();
        const std::string last = parts.empty() ? std::string() : parts.back();
        if (vb::StrComp(first, last) > 0 && !last.empty()) return {"-3", "0", last, first};
        return {"-3", "0", first, last};
    }
    if (window_kind == "2" || window_kind == "4") {
        const std::vector<std::string> parts = vb::Split(window_text, "^");
        // A window without its "^offset" part counts from the latest period itself.
        const std::string count = parts.empty() ? std::string() : RemoveTop(parts[0]);
        const std::string offset = parts.size() > 1 ? parts[1] : std::string("0");
        return {count, offset, latest_period, ""};
    }
    return {RemoveTop(window_text), "0", latest_period, ""};
}

std::string GFunStr_PeriodRelationText(const std::string& mode_word, const std::string& window_kind, std::int16_t count,
                                       std::int16_t offset, const std::string& unit, const std::string& default_label,
                                       const std::string& processing_code) {
    if (mode_word != "前後關係" || window_kind == "3") return default_label;
    const bool overall = IsOverallCode(processing_code);
    std::string word;
    std::int16_t number = count;
    if (window_kind == "2" || window_kind == "4") {
        const char* side = window_kind == "2" ? "前" : "後";
        if (overall) {
            word = std::to_string(offset) + unit + side;
        } else {
            word = side;
            number = vb::CInt(vb::Variant(static_cast<std::int32_t>(count) + offset));
        }
    } else {
        const bool forward = window_kind == "5";
        const char* side = forward ? "後" : "前";
        const char* open_end = forward ? "往後" : "最近";
        if (overall) {
            word = open_end;
        } else if (count == 0) {
            word = open_end;
            number = 1;
        } else {
            word = side;
        }
    }
    std::string label = word + std::to_string(number) + unit;
    if (processing_code == "23") label += "初";
    return label;
}

}  // namespace qv::conditions
