// The reports database and the main-table queries of the builder tests.
#include "reports_database.h"

#include "platform/vb/text.h"

namespace qv::conditions::testing {
namespace {

std::string Repeated(const std::string& entry, std::size_t count, const char* separator) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += (i ? separator : "") + entry;
    return list;
}

}  // namespace

ReportsDatabase::ReportsDatabase()
    : ConditionsDatabase(
          qv::testing::TemplateDatabase({"reports_database", 12, 20230103, "quotes,monthly,quarterly,dividends"})) {}

ConditionDef MainTableQuery(const std::string& main_table, const std::string& period, const std::string& menu_ids,
                            const std::string& fields, const std::string& select_date, const std::string& select_kind) {
    const std::size_t n = vb::Split(menu_ids, ",").size();
    ConditionDef c;
    c.檢視方式 = "1";
    c.代號種類 = "S";
    c.MainTable = main_table;
    c.週期編號 = period;
    c.AllQvMenuIDs = menu_ids;
    c.AllFields = fields;
    c.SelectDate = select_date;
    c.SelectDate種類 = select_kind;
    std::string order;
    for (std::size_t i = 0; i < n; ++i) order += (i ? "," : "") + std::to_string(i);
    c.FieldOrder = order;
    c.自訂欄位公式 = Repeated("", n, "|");
    c.自訂欄位where條件 = Repeated("", n, "|");
    c.多期數值處理方式 = Repeated("1", n, "|");
    c.多欄指定個股 = Repeated("", n, "|");
    c.多欄指定個股方式 = Repeated("1", n, "|");
    c.多欄指定群組名稱 = Repeated("", n, "|");
    c.欄位顯示狀態 = Repeated("1", n, "|");
    c.欄位排序方式 = Repeated("", n, "|");
    return c;
}

}  // namespace qv::conditions::testing
