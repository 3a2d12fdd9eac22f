// What the emitter's index-reading forms ask of a query over one table: which of the table's columns an
// expression names, and whether a condition only bounds one column with literals. Shared by the forms that
// read a table group by group through its key (emitter_key_groups.cpp) and value by value down an index
// (emitter_distinct_steps.cpp).
#pragma once

#include "platform/tsql/emitter.h"

namespace qv::tsql {

// The column of `source` that `e` names as it stands, or null (an expression, another source's column).
const TableColumn* OwnColumn(const Expr& e, const Source& source);

// The column of `table` that `e` reads through `source`, which shows every column of `table` under its
// own name (see Emitter::RowsOfOneTable), or null.
const TableColumn* BaseColumn(const Expr& e, const Source& source, const TableSchema& table);

// Whether `e` only bounds the column `column` of `table` (comparisons with literals joined by AND), and
// whether it bounds it from below or above at least once (`ranged`).
bool OnlyBounds(const Expr& e, const Source& source, const TableSchema& table, const TableColumn& column, bool& ranged);

// Whether `column` groups and orders its values as the emitted SQL does, so that an index on it serves
// (text under the engine's collation, which every declared collation but a case-sensitive or binary one
// is; whole numbers).
bool GroupsAsEmitted(const TableColumn& column);

}  // namespace qv::tsql
