// The catalogue rows of the sample database. The list is data; WriteCatalogue runs on the caller's thread
// with that thread's cipher.
#include "sampledb/catalogue_rows.h"

#include <fmt/format.h>

#include "foundation/cipher.h"
#include "sampledb/table_writer.h"

namespace qv::sampledb {
namespace {

struct TableSeed {
    const char* code;
    const char* name;
    const char* view;
    const char* code_kind;
    const char* period;
    bool one_per_period;
    bool visible;
    const char* sample_table;
    const char* code_source;
    const char* keys;
};

// code, display name, view, code kind, period, one row per period, shown, sample table, code source, keys.
constexpr TableSeed kTables[] = {
    // Market data.
    {"M002", "日收盤表排行", "sysdbase", "S", "D", true, true, "B001", "sysindicall", "股票代號,日期"},
    {"M061", "日收盤還原表排行", "sysdbasere", "S", "D", true, true, "B001", "sysindicall", "股票代號,日期"},
    {"M154", "日收盤還原表排行(還原分紅)", "sysdbasere2", "S", "D", true, true, "B001", "sysindicall", "股票代號,日期"},
    {"M080", "日常用技術指標表", "systech", "S", "D", true, true, "B001", "sysindicall", "股票代號,日期"},
    {"M004", "日融資融券表", "sysdade", "S", "D", true, true, "B001", "sysb001", "股票代號,日期"},
    {"M005", "日外資持股與買賣超", "sysdfasion", "S", "D", true, true, "B001", "sysb001", "股票代號,日期"},
    {"M006", "日投信持股與買賣超", "systone", "S", "D", true, true, "B001", "sysb001", "股票代號,日期"},
    {"M007", "日自營商持股與買賣超", "systine", "S", "D", true, true, "B001", "sysb001", "股票代號,日期"},
    {"M009", "月營收表", "sysmian", "S", "M", true, true, "B001", "sysb001", "股票代號,年月"},
    {"M037", "月法人預估盈餘表", "sysfine", "S", "M", true, true, "B001", "sysb001", "股票代號,年月"},
    {"M072", "季稅後純益表", "sysgfld", "S", "Q", true, true, "B001", "sysb001", "股票代號,年季"},
    {"M527", "季稅後純益表(IFRS)", "sysgfld", "S", "Q", true, true, "B001", "sysb001", "股票代號,年季"},
    {"M520", "季財務報表(IFRS)", "sysqesly_ifrs", "S", "Q", true, true, "B001", "sysb001", "股票代號,年季"},
    {"M014", "年股利表", "sysm014", "S", "Y", true, true, "B001", "sysb001", "股票代號,年度"},
    {"M050", "月經濟指標表", "sysm050", "Z", "M", true, true, "", "", "代號,年月"},
    {"M255", "月收盤表", "sysm255", "S", "M", true, true, "B001", "sysindicall", "股票代號,年月"},
    {"M001", "日成交統計表", "sysm001", "S", "D", true, true, "B001", "", "股票代號,日期"},
    {"M003", "日大盤統計表", "sysm003", "S", "D", true, true, "B001", "", "股票代號,日期"},
    {"M438", "主力進出明細表", "sysm438", "S", "D", true, true, "B001", "", "股票代號,日期"},
    {"M084", "系統內部表甲", "sysm084", "S", "D", true, true, "", "", ""},
    {"M085", "系統內部表乙", "sysm085", "S", "D", true, true, "", "", ""},
    {"M086", "系統內部表丙", "sysm086", "S", "D", true, true, "", "", ""},
    {"M435", "系統內部表丁", "sysm435", "S", "D", true, true, "", "", ""},
    {"M436", "系統內部表戊", "sysm436", "S", "D", true, false, "", "", ""},
    // Universe, samples and groups.
    {"A058", "全部代號表", "sysindicall", "S", "", false, true, "", "sysindicall", "股票代號"},
    {"A150", "全部代號表(含下市)", "sysindicall", "S", "", false, true, "", "sysindicall", "股票代號"},
    {"B001", "上市櫃普通股", "sysb001", "S", "", false, true, "B001", "sysb001", "股票代號"},
    {"A109", "產業分類對照表", "sysa109", "S", "", false, true, "", "", "股票代號,產業代號"},
    {"A063", "產業代號名稱表", "sysa063", "Z", "", false, true, "", "", "代號"},
    {"A016", "系統群組資料夾", "sysa016", "Z", "", false, true, "", "", "代號"},
    {"A017", "系統群組成員", "sysa017", "Z", "", false, true, "", "", "所屬ID,股票代號"},
    {"A020", "會員群組資料夾", "sysgroupmain", "Z", "", false, true, "", "", "代號"},
    {"A021", "會員群組成員", "sysgroupsecond", "Z", "", false, true, "", "", "所屬ID,股票代號"},
    {"A039", "條件代號樣本", "sysa039", "Z", "", false, true, "A039", "sysa039", "代號"},
    {"A059", "概念股樣本", "sysa059", "Z", "", false, true, "A059", "sysa059", "代號"},
    {"A225", "上櫃股票樣本", "sysa225", "S", "", false, true, "A225", "sysa225", "股票代號"},
    {"A064", "次分類對應表", "sysa064", "Z", "", false, true, "", "", ""},
    {"A066", "欄位名稱變更表", "sysa066", "Z", "", false, true, "", "", ""},
    {"A067", "表格名稱變更表", "sysa067", "Z", "", false, true, "", "", "舊表格名稱"},
    {"A187", "資料公布時程表", "sysa187", "Z", "", false, true, "", "", ""},
    {"B048", "代號對照表", "sysb048", "Z", "", false, true, "B048", "sysb048", "代號"},
    {"A024", "市場別代號表", "sysa024", "Z", "", false, true, "", "", "代號"},
    {"A028", "交易所代號表", "sysa028", "Z", "", false, true, "", "", "代號"},
    {"A040", "條件類別表", "sysa040", "Z", "", false, true, "", "", "代號"},
    {"A041", "條件面向表", "sysa041", "Z", "", false, true, "", "", "代號"},
    {"A056", "期間單位表", "sysa056", "Z", "", false, true, "", "", "代號"},
    {"B007", "權證標的表", "sysb007", "Z", "", false, true, "", "", "代號"},
    {"B011", "產業指數表", "sysb011", "Z", "", false, true, "", "", "代號"},
    {"B014", "市場指數表", "sysb014", "Z", "", false, true, "", "", "代號"},
    {"B015", "類股指數表", "sysb015", "Z", "", false, true, "", "", "代號"},
    {"B074", "ETF成分表", "sysb074", "Z", "", false, true, "", "", "代號"},
    {"MA01", "自選股群組樣本", "", "S", "", false, true, "MA01", "", ""},
    {"MA02", "產業群組樣本", "", "S", "", false, true, "MA02", "", ""},
    {"MA03", "概念群組樣本", "", "S", "", false, true, "MA03", "", ""},
    {"MA04", "市場群組樣本", "", "S", "", false, true, "MA04", "", ""},
    {"MA05", "指數成分樣本", "", "S", "", false, true, "MA05", "", ""},
    {"MA06", "條件群組樣本", "", "S", "", false, true, "MA06", "", ""},
    {"MA07", "會員群組樣本", "", "S", "", false, true, "MA07", "", ""},
    {"MC00", "進階查詢選單", "", "Z", "", false, true, "", "", ""},
    // Saved conditions.
    {"A036", "條件主表", "sysdisher", "Z", "", false, true, "", "", "條件編號"},
    {"A037", "組合條件內容表", "sysa037", "Z", "", false, true, "", "", "條件編號,內容流水號"},
    {"A033", "條件內容表", "sysa033", "Z", "", false, true, "", "", "條件編號,內容編號"},
    {"A082", "多面向條件內容表", "sysa082", "Z", "", false, true, "", "", "條件編號,內容編號"},
    {"A035", "概念比重條件表", "sysa035", "Z", "", false, true, "", "", "條件編號,內容編號"},
    {"A034", "概念排名條件表", "sysa034", "Z", "", false, true, "", "", "條件編號,內容編號"},
    {"A031", "概念定義表", "sysa031", "Z", "", false, true, "", "", "概念編號,欄位名稱編號"},
    {"A032", "區間排名條件表", "sysa032", "Z", "", false, true, "", "", "條件編號,內容編號"},
    {"A069", "多空評鑑條件表", "sysa069", "Z", "", false, true, "", "", "條件編號,內容編號"},
    {"A054", "評鑑項目表", "sysa054", "Z", "", false, true, "", "", "評鑑編號,內容編號"},
    {"A083", "匯入條件註記表", "sysa083", "Z", "", false, false, "", "", "條件編號"},
    {"A042", "進階查詢表", "sysa042", "Z", "", false, true, "", "", "編號"},
    {"A043", "進階查詢欄位表", "sysa043", "Z", "", false, true, "", "", ""},
    {"A062", "指數彙編定義表", "sysindex", "Z", "", false, true, "", "", "條件編號"},
    // Reports of the portfolio indices.
    {"B021", "指數彙編日收盤表", "sysindexcomp", "Z", "D", true, true, "B021", "sysindexcomp", "日期,代號"},
    {"B022", "動態指數彙編日收盤表", "sysindexcomp2", "Z", "D", true, true, "B022", "sysindexcomp2", "日期,代號"},
    {"M144", "產業月營收與預估盈餘表", "sysmndbsic", "Z", "M", true, true, "B021", "sysindexcomp", "年月,代號"},
    {"M145", "產業季財報", "sysqproperty", "Z", "Q", true, true, "B021", "sysindexcomp", "代號,年季"},
    {"M151", "產業日籌碼進出統計表", "sysdctcs", "Z", "D", true, true, "B021", "sysindexcomp", "日期,代號"},
    // Back-test records.
    {"A048", "回測日紀錄表", "sysa048", "Z", "D", true, true, "", "", "代號,日期"},
    {"A049", "回測設定表", "sysa049", "Z", "", false, true, "", "", "條件編號,內容編號"},
    {"A080", "回測交易明細表", "sysa080", "Z", "", false, true, "", "", "條件代號,代號,作多作空,買進日或券空日"},
    {"B050", "回測績效總表", "sysb050", "Z", "", false, true, "B050", "", "代號"},
};

// The columns of the stock daily close (sysdbasere) a capped sample picks its stocks by.
constexpr const char* kStockDailyOtherColumns = "收盤價|總市值(億)|成交量|股本(百萬)|本益比";

std::vector<CatalogueRow> BuildRows() {
    std::vector<CatalogueRow> rows;
    int number = 100001;
    for (const TableSeed& seed : kTables) {
        CatalogueRow row;
        row.id = fmt::format("{}", number++);
        row.code = seed.code;
        row.name = seed.name;
        row.view = seed.view;
        row.code_kind = seed.code_kind;
        row.period = seed.period;
        row.one_per_period = seed.one_per_period;
        row.visible = seed.visible;
        row.sample_table = seed.sample_table;
        row.code_source = seed.code_source;
        row.keys = seed.keys;
        if (row.code == "M061") row.index_stock = "TWA00";
        if (row.code == "B021" || row.code == "B022") row.daily_close = row.code;
        if (row.code.rfind("MA", 0) == 0) row.sample_kind = row.code;
        if (row.code == "B001") row.sample_kind = "1";
        if (row.code == "A225") row.sample_kind = "2";
        if (row.code == "A059") row.sample_kind = "3";
        if (row.code == "A039") row.sample_kind = "4";
        // The stock samples rank capped picks by these columns of their class's daily close (M061).
        if (!row.sample_kind.empty() && row.code_kind == "S") row.daily_other = kStockDailyOtherColumns;
        rows.push_back(std::move(row));
    }
    // Custom tables of two computers: only the header of the user's own level brings them in.
    CatalogueRow own;
    own.id = fmt::format("{}", number++);
    own.code = "W001";
    own.view = "sysw001";
    own.code_kind = "S";
    own.period = "D";
    own.one_per_period = true;
    own.origin = "U";
    rows.push_back(own);
    CatalogueRow other = own;
    other.id = fmt::format("{}", number++);
    other.code = "W002";
    other.view = "sysw002";
    rows.push_back(other);
    return rows;
}

}  // namespace

const std::vector<CatalogueRow>& CatalogueRows() {
    static const std::vector<CatalogueRow> rows = BuildRows();
    return rows;
}

std::string CatalogueId(const std::string& code) {
    for (const auto& row : CatalogueRows())
        if (row.code == code) return row.id;
    return {};
}

const std::vector<HeaderRow>& CatalogueHeaderRows() {
    static const std::vector<HeaderRow> rows = [] {
        std::vector<HeaderRow> list;
        // The custom tables: PC01's own, and PC02's, which PC01 never sees.
        list.push_back({CatalogueId("W001"), "自訂資料表一", "\\使用者", "PC01", "1", "0", ""});
        list.push_back({CatalogueId("W002"), "自訂資料表二", "\\使用者", "PC02", "1", "0", ""});
        // Column groups and single-item columns at the system level.
        list.push_back({CatalogueId("M002"), "日收盤表排行", "\\系統的", "\\系統的", "1", "2", "收盤價"});
        list.push_back({CatalogueId("M009"), "月營收表", "\\管理者", "\\管理者", "1", "3", "單月營收(千)"});
        // Two rows of one table at two levels give that table two entries for PC01.
        list.push_back({CatalogueId("M005"), "外資買賣超甲", "\\系統的", "\\系統的", "1", "4", ""});
        list.push_back({CatalogueId("M005"), "外資買賣超乙", "\\系統的", "PC01", "1", "5", ""});
        return list;
    }();
    return rows;
}

void WriteCatalogue(ado::Provider& provider) {
    auto& cipher = foundation::Crypt();
    auto encipher = [&](const std::string& text) { return cipher.Fun加密(text, false); };
    {
        TableWriter writer(provider, "sysqan",
                           {"編號",
                            "QvMenuId",
                            "顯示名稱",
                            "CSViewName",
                            "TableId",
                            "代號來源表名稱",
                            "代號種類",
                            "週期編號",
                            "一週期一筆",
                            "缺資料以0處理",
                            "是否顯示",
                            "是樣本表代碼",
                            "樣本表",
                            "索引鍵欄位名稱",
                            "指標股",
                            "該類日收盤QvMenuID",
                            "該類日收盤漲幅欄名",
                            "該類日收盤其他欄位名",
                            "該類日收盤收盤價欄名",
                            "系統或匯入表",
                            "選單排序",
                            "檢視方式"},
                           100, 8);
        int order = 0;
        for (const CatalogueRow& row : CatalogueRows()) {
            const bool own_daily_close = !row.daily_close.empty();
            writer.BeginRow()
                .Text(row.id)
                .Text(row.code)
                .Text(encipher(row.name))
                .Text(encipher(row.view))
                .Text(encipher(row.code))
                .Text(encipher(row.code_source))
                .Text(row.code_kind)
                .Text(row.period)
                .Integer(row.one_per_period)
                .Integer(0)
                .Integer(row.visible)
                .Text(row.sample_kind)
                .Text(row.sample_table)
                .Text(row.keys)
                .Text(row.index_stock)
                .Text(row.daily_close)
                .Text(own_daily_close ? encipher("漲幅(%)") : "")
                .Text(row.daily_other.empty() ? "" : encipher(row.daily_other))
                .Text(own_daily_close ? encipher("收盤價") : "")
                .Text(row.origin)
                .Integer(++order)
                .Text(row.code == "B021" ? "1" : "");
            writer.EndRow();
        }
    }
    TableWriter writer(
        provider, "sysclece",
        {"條件編號", "條件名稱", "權限", "使用者名稱", "條件更新時間", "條件自訂是否顯示", "條件自訂不顯示之電腦名稱",
         "條件解密之電腦名稱", "粗體", "文字顏色", "關聯暫存", "欄位組別", "單項目欄位"},
        100, 8);
    for (const HeaderRow& row : CatalogueHeaderRows()) {
        writer.BeginRow()
            .Text(row.id)
            .Text(row.name)
            .Text(row.scope)
            .Text(row.user)
            .Text("20240102090000")
            .Text(row.shown)
            .Text("\\")
            .Text("\\")
            .Integer(0)
            .Null()
            .Integer(0)
            .Text(row.field_group)
            .Text(row.single_item);
        writer.EndRow();
    }
}

}  // namespace qv::sampledb
