// The lazily filled parts of a catalogue entry: its FROM source (the view with one correlated sub-select
// column per custom formula the user may see, and for the tables of the saved index compilations the name
// of the condition each row belongs to), its column lists with their ADO types, the formula lists aligned
// with its data fields, and its primary-key columns. An entry is filled the first time a lookup needs it
// and stays filled until the next catalogue load. Caller's thread, through the query runner's shared
// connection; yields to the message loop once per formula row and once per column.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/table_definition.h"

namespace qv::catalogue {

// The code and name columns of an entry: 股票代號 and 股票名稱 for CodeKind "S", else 代號 and 名稱.
std::string FunStr_CodeColumnOf(const TableDefinition& entry);
std::string FunStr_NameColumnOf(const TableDefinition& entry);
// The period column of PeriodId D, M, Q or Y (日期, 年月, 年季, 年度); empty for any other.
std::string FunStr_PeriodColumn(const std::string& period_id);

// Fills entry `index` of TableDefinitions when `reload` is true or its SourceSql still holds the marker.
void Sub_FillTableSource(std::size_t index, bool reload);

// The formula source of entry `index` ("(SELECT *,(SELECT …) as [name]… FROM <view> M )"; empty without a
// formula column) and its six formula lists (FieldAttrA to FieldAttrF); a failed query answers empty and
// leaves the lists as they were.
std::string FunStr_FormulaFieldSource(std::size_t index);

// The names of the formulas of the entry's table that the user may see, as stored (nothing is resolved,
// repaired or filled); empty for a table that carries no formula column or when the query fails.
std::vector<std::string> FunAry_VisibleFormulaNames(const TableDefinition& entry);

// Whether column `name` of the entry's table is one its field lists hold: not a hidden field, a hyperlink
// field or the row number 自動編號.
bool FunBool_ListedField(const TableDefinition& entry, const std::string& name);

// Runs "select top 0 * from <SourceSql>  <ViewName>" and writes AllFields, AllFieldTypes,
// ZeroForMissingList, DataFields, DataFieldTypes and FirstDataField, and aligns the formula lists with
// the data fields. Entries that carry no lists, and a failed query, leave everything as it was.
void Sub_FillTableFieldLists(std::size_t index);

// Sets KeyFields of entry `index` from the database's key procedure while it holds the marker.
void Sub_FillKeyFields(std::size_t index, const std::string& database);

// The primary-key columns of `view_name` (brackets removed) in `database`, joined with ","; empty when
// the procedure fails or the view has no key.
std::string FunStr_PrimaryKeyColumns(const std::string& view_name, const std::string& database);

// The DataFields of the entry of the standard match for `key`, filled first; empty when none matches.
std::string FunStr_TableDefDataFields(const std::string& key);

}  // namespace qv::catalogue
