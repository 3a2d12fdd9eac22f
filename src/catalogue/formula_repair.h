// Keeps the field references of a stored custom formula current before the formula becomes a column of
// its table: names that gained a leading full-width space or were renamed (the rename view A066) are
// rewritten, the stored formula is written back when a recorded old name was still in it, and a formula
// naming a field that no longer exists is left out; the requesting user's own formula is then deleted
// with every row that refers to it, in one transaction, while a formula of the system, the administrator
// or another user is kept and the refusal logged. Values go into SQL with their quotes doubled.
// Caller's thread, through the query runner's shared connection.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace qv::catalogue {

// One recorded rename of a table: "[old name]" and "[new name]".
using RenamedField = std::array<std::string, 2>;

// (formula, condition) with every bracketed name of the formula resolved against the table `key`; each
// resolved name replaces its old form in the formula and then in the condition.
std::array<std::string, 2> FunAry_RenameFormulaFields(const std::string& key, const std::string& formula,
                                                      const std::string& condition);
// The same against the table's column list `columns`, read once by a caller that renames many formulas.
std::array<std::string, 2> RenameFormulaFieldsIn(const std::string& key, const std::string& columns,
                                                 const std::string& formula, const std::string& condition);

// The renames recorded for table `key`, in the order the view gives them; false (and `pairs` untouched)
// when there is none or the view cannot be read.
bool FunBool_LoadRenamedFields(const std::string& key, std::vector<RenamedField>& pairs);

// Applies the table's recorded renames to `formula` and `condition` (writing the formula back when one
// hit) and answers whether every bracketed name of both now exists in the table. A formula with a missing
// name is deleted when it is the user's own; the message "自訂欄位<name>失效 ，已刪除！" follows a deletion
// caused by the formula text. An unreadable table answers false and changes nothing.
bool FunBool_RepairFormula(const std::string& key, std::string& formula, std::string& condition,
                           const std::string& number, const std::string& name);
// The same against the table's column list `columns`, read once by a caller that repairs many formulas.
bool RepairFormulaIn(const std::string& key, const std::string& columns, std::string& formula, std::string& condition,
                     const std::string& number, const std::string& name);

// Deletes formula `number` (its references in A043, its row, its header and its condition main row) in one
// transaction, only when the requesting user owns it; true when the deletion committed. Without a
// connection, for a formula of another owner (logged) or on any error (rolled back) it answers false.
bool FunBool_DeleteFormula(const std::string& number);

}  // namespace qv::catalogue
