// Confirms a condition opened for import: asks whether the imported name replaces the existing one,
// clears the import marks of the rows the import brought, renames when asked to, and reports the
// outcome. The clearing and renaming run as one transaction on the query runner's shared connection, so
// a failure leaves every mark and name as it was. Questions go through the thread's prompter.
#pragma once

#include <string>

namespace qv::conditions {

// The ids whose rows an import of condition `id` brought, as a comma list: the condition's own id, under
// which its header, main, content and definition rows are kept.
std::string FunStr_ImportedConditionIds(const std::string& id, const std::string& face);

// Confirms the import of condition `id` of scope `scope` owned by this computer under `imported_name`;
// `face` is the condition's face. Returns without a question when the header query fails.
void GSub_ResolveImportedConditionName(const std::string& id, const std::string& scope,
                                       const std::string& imported_name, const std::string& face);

}  // namespace qv::conditions
