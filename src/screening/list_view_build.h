// The working values of one list-view build that its single-period, aggregate and change columns share:
// the row source, the field being built, the join counter, the join and ORDER BY lists, the field's
// column group and the result-column lists; and the few texts every column kind writes alike.
// Caller's thread; the period lookups go through the query runner's shared connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::screening {

// Where the rows of a list view come from and how the statement names them.
struct ListViewRowSource {
    std::string alias;                // the name of the row source in the statement
    std::string prefix;               // written in front of the alias in FROM: empty, a SELECT or a table
    std::string code_column;          // 股票代號 or 代號
    std::string name_column;          // 股票名稱 or 名稱
    std::string display_name_column;  // the name column, or 英文名稱 for English stock names
};

// One chosen field of the query with its table's description.
struct ListViewField {
    std::string table_code;       // its table; empty for a custom formula field
    std::string name;             // the column read from the table
    std::string position;         // its FieldOrder entry
    std::string window_kind;      // SelectDate種類
    std::string window_text;      // SelectDate
    std::string processing_code;  // 多期數值處理方式
    std::string sort_mode;        // 欄位排序方式
    bool visible = true;
    bool latest_per_code = false;  // 欄位採用各期最新 "1"
    std::string view;
    std::string source_sql;  // written in front of the view in every FROM of a field sub-query
    bool one_per_period = true;
    bool zero_for_missing = false;
    std::string index_stock;        // the table's indicator code, may be empty
    std::string table_code_column;  // the table's own code column
    std::string period_column;      // 日期, 年月, 年季 or 年度; empty for a table without periods
    std::string unit;               // 日, 月, 季 or 年
    std::string latest_period;      // the table's last period not after the date
    std::string conversion_unit;    // the unit the field's periods are counted in
    bool keep_periods = true;       // no conversion: the table's own periods
};

struct ListViewBuild {
    std::int16_t join_limit = 0;
    std::string mode_word;
    std::string date;
    std::int16_t decimals = 2;
    ListViewRowSource source;
    std::string joins;   // the LEFT OUTER JOIN texts
    std::string order;   // the ORDER BY list
    std::int16_t n = 1;  // the join counter: the next sub-query is named [n]
    std::string label;   // the label of the last column
    // Fields of tables with several rows per code and period share one join, built after the field loop
    // on the last such field's table, so that their values stay on the same rows.
    std::int16_t row_join = 0;             // its number; 0 while there is none
    std::string row_fields;                // "[field]," per such field
    std::vector<std::string> row_periods;  // the periods of the last such field
    std::vector<std::string> group;        // the visible column texts of the current field
    std::vector<std::string> positions, sources, labels, menu_ids;

    // True once the join limit is on and the counter has passed 50.
    bool JoinLimitReached() const { return join_limit != 0 && n > 50; }
    // After a join: false (leave the field) when the limit strikes, else the counter advances.
    bool AdvanceJoin();
    // "[n].[field]" for the current counter, or for join `number`.
    std::string FieldColumn(const ListViewField& field) const { return FieldColumn(field, n); }
    std::string FieldColumn(const ListViewField& field, std::int16_t number) const;
    // ") [n] ON alias.code= [n].code " closing a joined sub-query, for the current counter or `number`.
    std::string JoinTail() const { return JoinTail(n); }
    std::string JoinTail(std::int16_t number) const;
    // A data column: shown when the field is visible, its first column sorted by the field's sort mode,
    // and recorded in the result-column lists under sub-index `k`.
    void AddColumn(const ListViewField& field, int k, const std::string& expression, const std::string& column_label);
};

// The join that gives each code its newest row among the periods of `window` (a " where … in (…)" text).
std::string LatestPerCodeJoin(const ListViewBuild& build, const ListViewField& field, const std::string& window);

// " AND code column='index stock' " for a table with an indicator code, else `otherwise`.
std::string IndexStockCondition(const ListViewField& field, const std::string& otherwise);

// The field's period values of a window, through the period-unit conversion, split.
std::vector<std::string> WindowPeriods(const ListViewBuild& build, const ListViewField& field,
                                       const std::string& window_kind, std::int16_t count, std::int16_t offset,
                                       const std::string& from, const std::string& to,
                                       const std::string& representative);

// The numeric value of a window's count text ("TOP 5" or " 5") as the 16-bit count the callers use.
std::int16_t WindowCount(const std::string& count_text);

// The count text of a window with "TOP" removed and blanks trimmed, as labels write it.
std::string CountLabel(const std::string& count_text);

// The later (or earlier) of two period texts by text comparison.
const std::string& LaterPeriod(const std::string& a, const std::string& b);
const std::string& EarlierPeriod(const std::string& a, const std::string& b);

// One window of an aggregate or change column: its kind and its text as stored.
struct ListViewWindow {
    std::string kind;
    std::string text;
};

// The count, the offset and the two bounds that a converted window's kind and text give.
struct ConvertedWindowSpec {
    std::int16_t count = 0;
    std::int16_t offset = 0;
    std::string from, to;
};
ConvertedWindowSpec ParseConvertedWindow(const ListViewField& field);

// The first and last period of each converted unit of a window (MIN and MAX of the unit); with
// `overall` the whole window as one unit.
struct UnitBounds {
    std::vector<std::string> starts, ends;
};
UnitBounds ConvertedUnitBounds(const ListViewBuild& build, const ListViewField& field, const std::string& window_kind,
                               std::int16_t count, std::int16_t offset, const std::string& from, const std::string& to,
                               bool overall);

// Entry `i` of `list`, or the empty text past its end.
std::string EntryOf(const std::vector<std::string>& list, std::size_t i);

// The entry of a processing-code table whose code is `code`; the first entry when none is.
template <typename Entry, std::size_t N>
const Entry& CodeEntry(const Entry (&table)[N], const std::string& code) {
    for (const Entry& entry : table)
        if (code == entry.code) return entry;
    return table[0];
}

// The first value of `sql` trimmed, or none when the query failed (QueryOk false).
bool QueryPeriod(const std::string& sql, const std::string& tag, std::string& value);

}  // namespace qv::screening
