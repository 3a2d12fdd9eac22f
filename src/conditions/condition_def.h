// One saved advanced query (custom report) as loaded from the advanced-query table and its sysclece
// header, and the per-thread state the query's SQL building shares: the query being turned into SQL,
// the result-column lists of the last build and probe, and the code a kind "2" command names.
// One state per client thread.
#pragma once

#include <string>

namespace qv::conditions {

// Every text empty and every flag false stands for "no query". Per-field lists hold one entry per field
// of AllFields, joined by "|"; comma lists one entry per field, joined by ",".
struct ConditionDef {
    std::string ListType;      // list source (and default sample) of list views; a stored "2" loads empty
    std::string 週期編號;      // period kind of the main table
    std::string MainTable;     // main table code of main-table views (deciphered)
    std::string 代號種類;      // code kind of the rows; "S" when empty
    bool 是否轉置 = false;     // show the result transposed
    std::string 檢視方式;      // view mode: "1", "4", "7" main table; "2", "5" list
    std::string AllFields;     // the chosen fields, resolved to their current names, custom fields appended
    std::string AllQvMenuIDs;  // the fields' tables; an empty entry per custom field
    std::string SelectDate;    // per field: chosen date, date code or range
    std::string SelectQvMenuID;
    std::string SelectDate種類;
    std::string AllFieldsNO;
    std::string StockId;     // fixed codes as a quoted list
    std::string FieldOrder;  // 0 to n-1
    std::string 自訂欄位公式;
    std::string 自訂欄位where條件;
    std::string 多期數值處理方式;
    std::string 多欄指定個股;
    std::string 多欄指定個股方式;
    std::string 多欄指定群組名稱;
    std::string 欄位顯示狀態;
    std::string 欄位轉換日期方式;
    std::string 欄位排序方式;
    std::string 欄位採用各期最新;
    std::string 選擇個股或群組方式;
    std::string 所選個股或群組內容備選項目;
    std::string 所選線圖指定顏色;
    std::string 所選線圖指定類型;
    std::string 所選線圖指定樣式;
    std::string 所選線圖指定粗細;
    bool 所選線圖指定雙軸 = false;
    std::string 所選線圖指定主副軸;
    bool 所選線圖指定絕對值 = false;
    std::string 所選線圖指定持股比;
    std::string 線圖持股比例設定種類;
    std::string 線圖事件編號;
    std::string 線圖事件哪一面;
    std::string 線圖事件條件不符合持股比例;
    std::string 樣本表系統定義全部代號;  // replaces ListType as the sample of list views
    std::string 單項目比較欄位;          // set: main-table views build a market analysis
    std::string 單項目比較欄位編號;
    std::string 篩選規則內容;  // the report's own filter blocks
    std::string 第三索引鍵樣本;
    std::string 一週期一筆;

    bool operator==(const ConditionDef&) const = default;
};

struct ConditionSqlState {
    ConditionDef CurrentCondition;      // the query being turned into SQL
    std::string ResultColumnPositions;  // per data column of the last build: field order "^" index
    std::string ResultColumnSources;    // per data column: "[table].[field]" or "[field]"
    std::string ResultColumnLabels;     // per data column: its display label
    std::string ResultTableMenuIds;     // per data column of a list view: its field's table
    std::string ResultColumnNames;      // per result column of the last probe: its name
    std::string ResultColumnOrdinals;   // per non-key result column: ordinal among the numeric ones
    std::string WhereCodeValue;         // the code a kind "2" command names in its WHERE part
};

// This thread's state.
ConditionSqlState& ConditionSql();

}  // namespace qv::conditions
