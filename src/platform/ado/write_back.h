// The T-SQL statements that write one changed recordset row back to the base tables its fields were read
// from: INSERT (with SCOPE_IDENTITY() when the table has an IDENTITY field), UPDATE and DELETE located by
// the key fields, or by every comparable field when the recordset holds no key. Pure; safe on any thread.
#pragma once

#include <string>
#include <vector>

#include "qvlink/recordset.h"

namespace qv::ado {

// A base table a recordset's fields were read from, with the names its statements write: the same for
// every row of the recordset, so a recordset makes them once.
struct BaseTable {
    std::string database;
    std::string table;
    std::string name;         // as a statement names it: [t], or [D].[dbo].[t] outside the main database
    std::vector<int> fields;  // the recordset's fields read from it, each base column once
    std::vector<std::string> quoted_columns;  // the base column of each of `fields`, bracketed
};

struct RowWrite {
    std::string sql;
    int identity_field = -1;  // the field that takes the SCOPE_IDENTITY() row the batch ends with
};

// A table without a field to locate its rows by, or a recordset without a base table, raises ado::Error
// "Insufficient base table information for updating or refreshing.".
std::vector<BaseTable> BaseTablesOf(const std::vector<ColumnInfo>& columns);

// The same statements from the base tables of `columns` made already by BaseTablesOf, which a recordset
// keeps for all its rows.
std::vector<RowWrite> BuildInsert(const std::vector<BaseTable>& tables, const std::vector<ColumnInfo>& columns,
                                  const std::vector<vb::Variant>& values);
std::vector<RowWrite> BuildUpdate(const std::vector<BaseTable>& tables, const std::vector<ColumnInfo>& columns,
                                  const std::vector<vb::Variant>& original, const std::vector<vb::Variant>& current);
std::vector<RowWrite> BuildDelete(const std::vector<BaseTable>& tables, const std::vector<ColumnInfo>& columns,
                                  const std::vector<vb::Variant>& original);

std::vector<RowWrite> BuildInsert(const std::vector<ColumnInfo>& columns, const std::vector<vb::Variant>& values);
std::vector<RowWrite> BuildUpdate(const std::vector<ColumnInfo>& columns, const std::vector<vb::Variant>& original,
                                  const std::vector<vb::Variant>& current);
std::vector<RowWrite> BuildDelete(const std::vector<ColumnInfo>& columns, const std::vector<vb::Variant>& original);

}  // namespace qv::ado
