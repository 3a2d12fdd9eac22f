// The formula rows of the sample database. Runs on the caller's thread.
#include "sampledb/formula_rows.h"

#include <string>

#include <fmt/format.h>

#include "sampledb/table_writer.h"

namespace qv::sampledb {
namespace {

struct Formula {
    const char* number;
    const char* name;  // the column the formula adds
    const char* scope;
    const char* owner;
    const char* shown;
    const char* table;  // QvMenuId of the table it extends
    const char* formula;
    const char* condition;
};

// Formula S00401 of the daily quotes is written with the reference rows.
constexpr Formula kFormulas[] = {
    // The daily quotes (M002): every scope, a rename, broken references.
    {"S00451", "振幅價差", "\\管理者", "\\管理者", "1", "M002", "[最高價]-[最低價]", ""},
    {"S00452", "收開比", "\\使用者", "PC01", "1", "M002", "[收盤價]/[開盤價]", "[成交量]>0"},
    {"S00453", "成交股數", "\\使用者", "PC01", "1", "M002", "[成交張數]*1000", ""},
    {"S00454", "有量收盤", "\\使用者", "PC01", "1", "M002", "[收盤價]", "[成交張數]>0"},
    {"S00455", "系統失效欄", "\\系統的", "\\系統的", "1", "M002", "[除權參考價]+0", ""},
    {"S00456", "管理者失效欄", "\\管理者", "\\管理者", "1", "M002", "[收盤價]", "[除息參考價]>0"},
    {"S00457", "參考價差", "\\使用者", "PC01", "1", "M002", "[收盤價]-[參考價]", ""},
    {"S00458", "條件失效欄", "\\使用者", "PC01", "1", "M002", "[收盤價]", "[參考價]>0"},
    {"S00459", "別台失效欄", "\\使用者", "PC02", "1", "M002", "[參考價]", ""},
    {"S00460", "隱藏的欄", "\\使用者", "PC01", "0", "M002", "[收盤價]*2", ""},
    // Quarterly net income (M527): fields that gained a leading full-width space; a name holding one.
    {"S00461", "母公司　占比", "\\使用者", "PC01", "1", "M527", "[母公司業主–稅後純益(千)]/[稅後純益(千)]", ""},
    // Quarterly statements (M520): two fields of one formula gained the space.
    {"S00462", "長期資產", "\\系統的", "\\系統的", "1", "M520", "[長期投資合計(千)]+[不動產、廠房及設備(千)]", ""},
    // The daily series of the saved index compilations (B021).
    {"S00463", "指數漲點", "\\系統的", "\\系統的", "1", "B021", "[收盤價]-[開盤價]", ""},
};

}  // namespace

void WriteFormulaRows(ado::Provider& provider) {
    TableWriter headers(provider, "sysclece",
                        {"條件編號", "條件名稱", "權限", "使用者名稱", "條件更新時間", "條件自訂是否顯示",
                         "條件自訂不顯示之電腦名稱", "條件解密之電腦名稱", "條件密碼", "粗體", "關聯暫存"});
    TableWriter formulas(provider, "sysforma", {"公式編號", "QvMenuId或編號", "公式內容", "Where條件", "副表暫存"});
    for (const Formula& f : kFormulas) {
        const bool protected_formula = std::string(f.number) == "S00452";
        headers.BeginRow()
            .Text(f.number)
            .Text(f.name)
            .Text(f.scope)
            .Text(f.owner)
            .Text("20240102090000")
            .Text(f.shown)
            .Text("\\")
            .Text(protected_formula ? "\\PC01\\" : "\\")
            .Text(protected_formula ? "QV1234" : "")
            .Integer(0)
            .Integer(0);
        headers.EndRow();
        formulas.BeginRow().Text(f.number).Text(f.table).Text(f.formula).Text(f.condition).Integer(0);
        formulas.EndRow();
    }
    headers.Flush();
    formulas.Flush();

    std::string batch;
    // Saved conditions that use the broken formulas, and their main rows (a screening on the formula column):
    // a deletion takes the references and the main row along.
    const std::pair<const char*, const char*> used[] = {
        {"S00457", "參考價差"}, {"S00458", "條件失效欄"}, {"S00459", "別台失效欄"}};
    for (const auto& [number, name] : used) {
        batch += fmt::format(
            "INSERT INTO sysa033 (條件編號, 內容編號, QvMenuId, 分析類別, 比較方式, 比較數值, 欄位名稱一) "
            "VALUES (N'{}', 1, N'M002', N'1', N'>', N'0', N'{}')\n",
            number, name);
        batch += fmt::format("INSERT INTO sysa043 (欄位編號) VALUES (N'[{0}]'), (N'M002,[{0}]')\n", number);
        batch += fmt::format(
            "INSERT INTO sysdisher (條件編號, 哪一面, 參數一, 事件提示所選代號, 是否含有指定日期, 所屬樣本表, "
            "主表暫存) "
            "VALUES (N'{}', N'1', N'', N'', 0, N'', 0)\n",
            number);
    }
    batch += "INSERT INTO sysa043 (欄位編號) VALUES (N'[S00455]')\n";
    batch +=
        "INSERT INTO sysa066 (所屬表格QvMenuId, 舊欄位名稱, 新欄位名稱) VALUES (N'M009', N'營收(千)', "
        "N'單月營收(千)'), "
        "(N'M527', N'稅後淨利(千)', N'稅後純益(千)')\n";
    batch +=
        "INSERT INTO sysa067 (舊表格名稱, 新表格名稱) VALUES (N'月營收', N'月營收表'), (N'季財報', "
        "N'季財務報表(IFRS)')\n";
    batch +=
        "INSERT INTO sysa064 (QvMenuID, 次分類代號所屬qvmenuid, 對應欄位名稱) VALUES (N'A063', N'A109', N'產業代號')\n";
    provider.Execute(batch);
}

}  // namespace qv::sampledb
