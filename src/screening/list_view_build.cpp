// The texts every column kind of a list view writes alike (see list_view_build.h).
#include "screening/list_view_build.h"

#include "conditions/date_unit_conversion.h"
#include "conditions/sort_window_labels.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::screening {

using foundation::SqlBracketName;
using foundation::SqlTextValue;

// Writes the SQL pieces that the column kinds of a list view share, and records finished columns
// in the build. The counter n names the sub-query being written: a column takes its reference and
// its closing join text from the same n, then AdvanceJoin moves on. With the limit on, 50 still
// advances to 51 and the following call refuses, so [51] is the last name given out. The free
// functions turn a field's window into period values and compare or clean the texts involved.
bool ListViewBuild::AdvanceJoin() {
    if (JoinLimitReached()) return false;
    ++n;
    return true;
}

std::string ListViewBuild::FieldColumn(const ListViewField& field, std::int16_t number) const {
    return "[" + std::to_string(number) + "].[" + SqlBracketName(field.name) + "]";
}

// The leading parenthesis closes the one the caller opened after LEFT OUTER JOIN, and the
// sub-query must select the code column for the ON clause to find it.
std::string ListViewBuild::JoinTail(std::int16_t number) const {
    const std::string text = std::to_string(number);
    return ") [" + text + "] ON " + source.alias + "." + source.code_column + "= [" + text + "]." + source.code_column +
           " ";
}

void ListViewBuild::AddColumn(const ListViewField& field, int k, const std::string& expression,
                              const std::string& column_label) {
    // A hidden field is left out of the shown columns but still sorts and is still recorded below.
    if (field.visible) group.push_back(expression + " AS [" + SqlBracketName(column_label) + "]");
    if (k == 0) order = conditions::GFunStr_AddOrderBy(field.sort_mode, expression, order);
    // The four lists grow together, so one index describes one column; the third window of
    // position 4 is stored as "4^2".
    positions.push_back(field.position + "^" + std::to_string(k));
    sources.push_back(expression);
    labels.push_back(column_label);
    menu_ids.push_back(field.table_code);
}

std::string LatestPerCodeJoin(const ListViewBuild& build, const ListViewField& field, const std::string& window) {
    const std::string& code = build.source.code_column;
    const std::string& view = field.view;
    // The inner query finds each code's newest period in the window, and the view is joined again
    // on code and period to fetch the value, which a grouped query could not select directly. The
    // window text follows the view name at once, so it must begin with a blank.
    return " LEFT OUTER JOIN (SELECT 代號最新日期." + code + "," + view + ".[" + SqlBracketName(field.name) +
           "] FROM (SELECT " + code + ",MAX(" + field.period_column + ") AS 最大日期 FROM " + view + window +
           " GROUP BY " + code + ") as [代號最新日期] LEFT OUTER JOIN " + field.source_sql + " " + view +
           " ON 代號最新日期." + code + " = " + view + "." + code + " AND 代號最新日期.最大日期 = " + view + "." +
           field.period_column + build.JoinTail();
}

std::string IndexStockCondition(const ListViewField& field, const std::string& otherwise) {
    if (field.index_stock.empty()) return otherwise;
    // Starts with AND, so callers must place it behind an existing condition.
    return " AND " + field.table_code_column + "='" + SqlTextValue(field.index_stock) + "' ";
}

std::vector<std::string> WindowPeriods(const ListViewBuild& build, const ListViewField& field,
                                       const std::string& window_kind, std::int16_t count, std::int16_t offset,
                                       const std::string& from, const std::string& to,
                                       const std::string& representative) {
    // Without a period column there is nothing to convert, and the empty result leaves a converted
    // aggregate without windows.
    if (field.period_column.empty()) return {};
    conditions::DateUnitRequest request;
    request.kind = window_kind;
    request.view = field.view;
    request.period_column = field.period_column;
    request.unit = field.conversion_unit;
    request.keep = field.keep_periods;
    request.start_date = from;
    request.end_date = to;
    request.count = count;
    request.offset = offset;
    request.representative = representative;
    request.code_column = build.source.code_column;
    request.indicator_codes = field.index_stock;
    request.date_spec = field.window_text;
    return vb::Split(conditions::GFunStr_ConvertDateUnit(request), ",");
}

ConvertedWindowSpec ParseConvertedWindow(const ListViewField& field) {
    const auto spec = conditions::GFunAry_ParseTopSpec(field.window_kind, field.window_text, field.latest_period);
    // The parsed entries come in the order count, offset, from, to.
    return {WindowCount(spec[0]), WindowCount(spec[1]), spec[2], spec[3]};
}

UnitBounds ConvertedUnitBounds(const ListViewBuild& build, const ListViewField& field, const std::string& window_kind,
                               std::int16_t count, std::int16_t offset, const std::string& from, const std::string& to,
                               bool overall) {
    UnitBounds bounds;
    // Both calls differ only in the representative, and callers pair starts and ends by index, so
    // the two lists must keep the same unit order.
    bounds.ends = WindowPeriods(build, field, window_kind, count, offset, from, to, "Max");
    bounds.starts = WindowPeriods(build, field, window_kind, count, offset, from, to, "Min");
    if (overall && !bounds.ends.empty()) {
        // The list may run in either direction, so its two ends are compared: ends 202406, 202403
        // give 202406, and starts 202404, 202401 give 202401. The braces copy the text before the
        // vector it refers into is replaced.
        bounds.ends = {LaterPeriod(bounds.ends.front(), bounds.ends.back())};
        if (!bounds.starts.empty()) bounds.starts = {EarlierPeriod(bounds.starts.front(), bounds.starts.back())};
    }
    return bounds;
}

std::string EntryOf(const std::vector<std::string>& list, std::size_t i) {
    return i < list.size() ? list[i] : std::string();
}

std::int16_t WindowCount(const std::string& count_text) {
    return vb::CInt(vb::Variant(vb::Val(vb::Replace(count_text, "TOP", ""))));
}

std::string CountLabel(const std::string& count_text) {
    return vb::Trim(vb::Replace(count_text, "TOP", ""));
}

const std::string& LaterPeriod(const std::string& a, const std::string& b) {
    // Text order matches time order only for periods of equal width, as in 202312 before 202401.
    // The result refers to an argument, so it must not outlive it.
    return a < b ? b : a;
}

const std::string& EarlierPeriod(const std::string& a, const std::string& b) {
    return b < a ? b : a;
}

bool QueryPeriod(const std::string& sql, const std::string& tag, std::string& value) {
    // The value is overwritten even when the query fails, so the returned flag has to be tested
    // first.
    value = vb::Trim(foundation::GFunStr_QueryFirstValue(sql, tag));
    return foundation::QueryRunner().QueryOk;
}

}  // namespace qv::screening
