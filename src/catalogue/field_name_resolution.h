// The current name of a field: a field of a catalogue table (or a result column of a saved advanced query)
// may since have gained a leading full-width space or been renamed (the rename view A066); these answer
// the name under which it exists now. Every name, key and id goes into SQL quoted. Caller's thread,
// through the query runner's shared connection; a failed query leaves the name as it was.
#pragma once

#include <string>

namespace qv::catalogue {

// The context that marks a name written inside a formula: it is looked up among the table's columns.
inline constexpr const char* kFormulaContext = "欄位公式";

// The names written between "[" and the next "]" in `text`, joined with ","; a "[" inside a name stays
// part of it. Pauses 1 ms after each name.
std::string FunStr_BracketedNames(const std::string& text);

// "[name]" of every column of the key's view, joined with ","; empty when the view cannot be read.
std::string FunStr_TableColumnList(const std::string& key);

// The name under which `name` exists now in the table or saved query `key`: unchanged when it exists (any
// letter case), with a leading full-width space when it gained one, else its recorded new name. An empty
// key, MC00 or an empty name come back at once. `context` kFormulaContext reads the table's columns, any
// other its data fields (a table key) or the saved query's result columns (any other key).
std::string FunStr_ResolveFieldFormula(const std::string& key, const std::string& name, const std::string& context);

// Every item of the comma list `names` resolved with the same key and context (inside a formula, against
// one reading of the table's columns).
std::string FunStr_ResolveFieldList(const std::string& key, const std::string& names, const std::string& context);

// Every item of the comma list `names`, written inside a formula of table `key`, resolved against the
// table's column list `columns` (as FunStr_TableColumnList gives it).
std::string FunStr_ResolveFormulaNames(const std::string& key, const std::string& names, const std::string& columns);

// Item i of the comma list `fields` resolved against item i of `menu_ids` when that has four characters;
// any other item (a missing one too) leaves the field unchanged.
std::string FunStr_ResolveFieldFormulaList(const std::string& menu_ids, const std::string& fields);

}  // namespace qv::catalogue
