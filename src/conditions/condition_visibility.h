// The SQL fragments that say which saved conditions this user sees on this computer: the permission
// scopes with their owners, the visibility columns of the header table sysclece, and the sample a
// condition belongs to. Pure text assembly from the request context and the catalogue's views; caller's
// thread.
#pragma once

#include <string>

namespace qv::conditions {

// The scope list that callers pass: every scope.
inline constexpr const char* kAllScopes = "\\系統的,\\管理者,\\使用者";

// The WHERE fragment on sysclece for the comma list `scopes`: each known scope tested with its owner
// (AdminName, ComputerName), then the visibility test of this computer. Values are quoted and the
// computer name is matched literally in the LIKE patterns.
std::string FunStr_ConditionVisibilityFilter(const std::string& scopes);

// " AND (…所屬樣本表…) " keeping the conditions of sample `code` (and those without sample for the
// general samples: empty, "A058", "B001").
std::string FunStr_SampleTableFilter(const std::string& code);

// The scope test of sysclece without the visibility columns, as the concept joins and the fallback
// condition lookup write it: "sysclece.權限='\系統的'", the administrator's and this computer's owner
// tests, the three joined by `joiner` (" OR ", " or  "). `qualifier` goes before each column name; the
// empty text for a statement that reads sysclece alone.
std::string ScopeOwnerTest(const std::string& joiner, const std::string& qualifier = "sysclece.");

}  // namespace qv::conditions
