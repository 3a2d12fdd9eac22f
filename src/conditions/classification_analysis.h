// A column of a main-table view that shows, per period, the sum or average of a field over the members
// of a classification instead of one code's values: the aggregate table of every numeric data field kept
// in a scratch table (a DECLARE batch counts the members first), then the analysis column in a scratch
// table of its own. Also the two column-text builders it uses. Caller's thread, through the query
// runner's shared connection.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::conditions {

// Which aggregate a field gets: the first record whose pattern occurs (case ignored) in the bracketed
// field name applies. Nothing in the system fills the list; an empty list gives every field the default.
struct AggregateColumnDef {
    std::string FieldPattern;
    std::string AggregateKind;      // "S" sum, "A" average
    std::string AggregateOperator;  // empty, "/", "*" or another operator put between the aggregate and p
};

// This thread's records.
std::vector<AggregateColumnDef>& AggregateColumnDefs();

// The aggregate expressions of the numeric fields of `table_fields` named in `data_fields` (joined by
// ",") and their result names (" [總計:f]", " [平均合計:f]" …, joined by ","). A field whose entry of
// `zero_for_missing` reads False (only kept so when `keep` is not 0) yields NULL unless every member
// has a value, counted against the SQL variable `variable`.
std::array<std::string, 2> GFunStr_BuildTotalColumns(const std::string& data_fields, std::int16_t period_count,
                                                     const std::string& variable, const std::string& zero_for_missing,
                                                     std::int16_t keep, const std::string& table_fields,
                                                     const std::string& field_types);

// The final column expressions of `field_list` (joined by ",") and their names: the aggregate under its
// result name, or the value expression of its result name's entry in `values` ("|" list), under the
// condition of `conditions` when there is one. A "0" entry of `skips` leaves a field out.
std::array<std::string, 2> GFunStr_BuildCaseColumns(const std::string& field_list, const std::string& result_names,
                                                    const std::string& values, const std::string& conditions,
                                                    const std::string& skips);

struct IndustryAnalysisRequest {
    std::string classification_table;  // its view lists the members; empty: the stock list
    std::string code_column;           // "代號" or "股票代號"
    std::string code_argument;         // a quoted code list
    std::string table_id;              // QvMenuID of the field's table
    std::string all_fields;            // that table's fields and their ADO type numbers (comma lists)
    std::string all_field_types;
    std::string period_letter;  // D, M, Q, Y
    std::string date_kind;      // "3": a list or a range; any other: a TOP clause in date_choice
    std::string date_choice;
    std::string from_date;
    std::string to_date;
    std::string source_sql;
    std::string view_name;
    std::string field;
};

// Materialises the analysis of `request.field` as scratch table "…自訂表分類結果<analysis_number>" and
// returns {the column's name, the bracketed table}.
std::array<std::string, 2> GFun_BuildIndustryAnalysisSql(const IndustryAnalysisRequest& request,
                                                         std::int16_t analysis_number);

}  // namespace qv::conditions
