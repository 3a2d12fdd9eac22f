// The header row of a saved condition or decision (table sysclece): its name and permission scope, as the
// wizard shows them on its caption and on the buttons of a restored decision's strategy groups.
// User-interface thread.
#pragma once

#include <string>

namespace qv::wizard {

struct ConditionHeader {
    std::string id;  // as stored, whatever the case of the id it was looked up by
    std::string name, scope;
};

// The stored id and the trimmed name and permission scope of condition `id`'s first header row; empty
// texts when there is none or the query fails.
ConditionHeader ReadConditionHeader(const std::string& id);

// The name a condition button shows for condition `id`: its header's name, or the id itself when the
// condition has no header or no name.
std::string ConditionCaption(const std::string& id);

}  // namespace qv::wizard
