#include "sampledb/advanced_query_rows.h"

#include <string>

#include "foundation/cipher.h"
#include "sampledb/table_writer.h"

namespace qv::sampledb {
namespace {

struct AdvancedQuery {
    const char* id;
    const char* view_mode;    // "1", "7" main table (7 with a single-item field: market analysis); "2" list
    const char* list_type;    // the list source of a list view
    const char* all_codes;    // the sample that replaces the list source
    const char* main_table;   // main-table views; stored enciphered
    const char* period_kind;  // of the main table
    const char* stock_id;     // fixed codes of main-table views
    const char* menu_ids;     // one per field; stored enciphered
    const char* fields;       // stored enciphered
    const char* field_numbers;
    const char* date_menu_ids;  // "|" per field; stored enciphered
    const char* dates;          // "|" per field
    const char* date_kinds;     // "|" per field
    const char* single_item = "";
    const char* single_item_number = "";
    const char* custom_names = "";
    const char* custom_formulas = "";
    const char* processing = "";    // "|" per field: one period, an aggregate or a change
    const char* column_codes = "";  // view mode 7: "|" per field, the code or code list of each column
    const char* column_modes = "";  // view mode 7: "|" per field, "1" one code, "2" a code list's totals
    const char* date_unit = "";     // the unit the main table's periods are converted to
    const char* filter_rules = "";  // the report's own filter blocks
};

// One filter block: the codes whose close in report S00301 is above 500.
constexpr const char* kHighCloseFilter =
    "QvMenuId@=@S00301@;@分析類別@=@1@;@MA1@=@0@;@MA2@=@0@;@欄位名稱一@=@最近1日收盤價@;@欄位名稱編號一@=@1@;@"
    "欄位名稱二@=@- - 不選擇 - -@;@欄位名稱編號二@=@@;@比較方式@=@>@;@比較數值@=@500@;@比較單位@=@絕對值@;@"
    "期間計算方式@=@0@;@期間種類@=@1@;@期間@=@@;@期間數目@=@1";

const AdvancedQuery kQueries[] = {
    {"S00301", "2", "B001", "", "", "", "", "M002,M002,M009", "收盤價,漲幅(%),單月營收(千)", "1,2,1", "M002|M002|M009",
     "TOP 1|TOP 3|TOP 1", "1|1|1"},
    {"S00302", "1", "", "", "M009", "M", "2330", "M009,M009", "單月營收(千),累計營收(千)", "1,3", "M009|M009", "TOP 12",
     "1"},
    {"S00303", "7", "", "", "M002", "D", "2330,2454", "M002", "收盤價", "1", "M002", "20240102-20240105", "3", "收盤價",
     "1"},
    {"S00304", "2", "B021", "B021", "", "", "", "B021", "收盤價", "1", "B021", "TOP 1", "1"},
    {"S00305", "2", "B001", "", "", "", "", "M002,M002", "收盤價,成交量", "1,2", "M002|M002", "TOP 1|TOP 1", "1|1", "",
     "", "[成交值]", "[位置0]*[位置1]"},
    {"S00306", "2", "A225", "", "", "", "", "M002", "收盤價", "1", "M002", "TOP 5", "1"},
    {"S00307", "2", "B001", "", "", "", "", "M002", "成交量", "2", "M002", "TOP 5", "1"},
    {"S00308", "2", "B001", "", "", "", "", "M002,M002,M002,M002", "收盤價,成交量,收盤價,收盤價", "1,2,1,1",
     "M002|M002|M002|M002", "TOP 1|TOP 5^0|TOP 1|TOP 1", "1|2|1|1", "", "", "", "", "1|2|6|7"},
    // Main-table views over days, quarters and years with fields of other periods joined, months converted
    // from days, a comparison of one field over days, the totals of a code list beside one code's column,
    // and a report whose filter block keeps the codes closing above 500.
    {"S00320", "1", "", "", "M002", "D", "2330", "M002,M002,M009", "收盤價,成交量,單月營收(千)", "1,2,1",
     "M002|M002|M009", "TOP 10", "1"},
    {"S00321", "1", "", "", "M072", "Q", "2330", "M072,M002", "　母公司業主–稅後純益(千),收盤價", "2,1", "M072|M002",
     "TOP 4", "1"},
    {"S00322", "1", "", "", "M014", "Y", "2330", "M014,M002", "現金股利(元),收盤價", "1,1", "M014|M002", "TOP 3", "1"},
    {"S00323", "1", "", "", "M002", "D", "2330", "M002", "收盤價", "1", "M002",
     "TOP 6",  "1", "", "", "",     "",  "",     "",     "",       "月"},
    {"S00324", "7", "", "", "M002", "D", "2330", "M002", "收盤價", "1", "M002", "20240603-20240607", "3", "股票名稱",
     "1"},
    {"S00325",    "7",     "",  "", "M002", "D", "", "M002,M002", "收盤價,收盤價",      "1,1",
     "M002|M002", "TOP 5", "1", "", "",     "",  "", "",          "2330|'2330','1101'", "1|2"},
    {"S00326", "1", "", "", "M009", "M", "1101,2330", "M009", "單月營收(千)",  "1", "M009", "TOP 6", "1",
     "",       "",  "", "", "",     "",  "",          "",     kHighCloseFilter},
};

}  // namespace

void WriteAdvancedQueryRows(ado::Provider& provider) {
    auto& cipher = foundation::Crypt();
    const auto encipher = [&cipher](const char* text) { return *text ? cipher.Fun加密(text, false) : std::string(); };
    TableWriter writer(provider, "sysa042",
                       {"編號",
                        "QvMenuID",
                        "ListType",
                        "週期編號",
                        "MainTable",
                        "代號種類",
                        "是否轉置",
                        "檢視方式",
                        "AllFields",
                        "AllQvMenuIDs",
                        "SelectDate",
                        "SelectQvMenuID",
                        "SelectDate種類",
                        "AllFieldsNO",
                        "StockId",
                        "自訂欄位公式",
                        "自訂欄位where條件",
                        "自訂欄位名稱",
                        "多期數值處理方式",
                        "樣本表系統定義全部代號",
                        "單項目比較欄位",
                        "單項目比較欄位編號",
                        "一週期一筆",
                        "副表暫存",
                        "多欄指定個股",
                        "多欄指定個股方式",
                        "欄位轉換日期方式",
                        "篩選規則內容"});
    for (const AdvancedQuery& query : kQueries) {
        writer.BeginRow()
            .Text(query.id)
            .Text("MC00")
            .Text(query.list_type)
            .Text(query.period_kind)
            .Text(encipher(query.main_table))
            .Text("S")
            .Text("False")
            .Text(query.view_mode)
            .Text(encipher(query.fields))
            .Text(encipher(query.menu_ids))
            .Text(query.dates)
            .Text(encipher(query.date_menu_ids))
            .Text(query.date_kinds)
            .Text(query.field_numbers)
            .Text(query.stock_id)
            .Text(query.custom_formulas)
            .Text("")
            .Text(query.custom_names)
            .Text(query.processing)
            .Text(query.all_codes)
            .Text(query.single_item)
            .Text(query.single_item_number)
            .Text("")
            .Integer(0)
            .Text(query.column_codes)
            .Text(query.column_modes)
            .Text(query.date_unit)
            .Text(query.filter_rules)
            .EndRow();
    }
}

}  // namespace qv::sampledb
