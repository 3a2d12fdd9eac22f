// The groups of condition faces (哪一面) that share a content table. Face codes compare case-sensitively.
// Pure; any thread.
#pragma once

#include <string>

namespace qv::conditions {

// Combinations, read from the combination table: "0" 組合篩選, "J" 組合事件, "Z", "M".
inline bool IsCombinationFace(const std::string& face) {
    return face == "0" || face == "J" || face == "Z" || face == "M";
}

// Field conditions of the content table A033: fundamental, chip, technical, news, single event, custom report.
inline bool IsFieldFace(const std::string& face) {
    return face == "1" || face == "2" || face == "3" || face == "4" || face == "8" || face == "F";
}

}  // namespace qv::conditions
