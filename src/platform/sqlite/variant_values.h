// Values between SQLite and qv::vb::Variant: binding Variants as statement parameters, reading a
// result column as the Variant its ADO field type calls for, and the ADO type of each T-SQL type.
// Pure functions over the given statement; the statement's thread only.
#pragma once

#include "platform/ado/provider.h"
#include "platform/tsql/ast.h"
#include "qvlink/variant.h"

struct sqlite3_stmt;

namespace qv::sqlite {

// Binds `value` to parameter `index` (1-based): Null as NULL, Boolean as 0/1, Currency as its value,
// Date as the stored datetime text.
void BindVariant(sqlite3_stmt* statement, int index, const vb::Variant& value);

// Column `column` of the current row as a Variant of ADO type `ado_type` (adEmpty: by the value's
// own storage class). NULL gives Null.
vb::Variant ColumnVariant(sqlite3_stmt* statement, int column, int ado_type);

// The ADO field type and defined size of a T-SQL type.
struct AdoType {
    int type = ado::adVarWChar;
    long defined_size = 0;
};
AdoType AdoTypeOf(const tsql::SqlType& type);

}  // namespace qv::sqlite
