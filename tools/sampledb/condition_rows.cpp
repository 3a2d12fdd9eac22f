#include "sampledb/condition_rows.h"

#include <string>
#include <vector>

#include "foundation/cipher.h"
#include "sampledb/advanced_query_rows.h"
#include "sampledb/table_writer.h"

namespace qv::sampledb {
namespace {

// One saved condition: its header in sysclece and its main row in sysdisher.
struct Saved {
    const char* id;
    const char* name;
    const char* scope;
    const char* owner;
    const char* face;  // empty: an advanced query, which has no main row
    const char* parameter = "";
    const char* event_codes = "";  // empty: no value
    const char* sample = "";
    const char* shown = "1";         // "1" visible, "2" protected
    const char* hidden_on = "\\";    // computers on which it is hidden
    const char* unlocked_on = "\\";  // computers to which a protected condition is shown
    const char* password = "";       // plain; stored enciphered
    bool bold = false;
    int colour = 0;  // 0: no value
};

const char* const kSystem = "\\系統的";
const char* const kAdmin = "\\管理者";
const char* const kUser = "\\使用者";

std::vector<Saved> SavedConditions() {
    std::vector<Saved> rows = {
        {"S00101", "累計營收逾十億", kSystem, kSystem, "1"},
        {"S00102", "外資連三日買超", kAdmin, kAdmin, "2"},
        {"S00103", "收盤價百元以上", kUser, "PC01", "3"},
        {"S00104", "成交量放大", kSystem, kSystem, "4"},
        {"S00105", "概念比重選股", kSystem, kSystem, "5"},
        {"S00106", "概念排名選股", kSystem, kSystem, "6"},
        {"S00107", "新年週漲幅排名", kSystem, kSystem, "7", "1"},
        {"S00108", "單日大漲", kSystem, kSystem, "8", "", "2330"},
        {"S00109", "多方評鑑達標", kSystem, kSystem, "I"},
        {"S00110", "多面向收盤價", kSystem, kSystem, "T"},
        {"S00111", "營收且非量增", kSystem, kSystem, "0"},
        {"S00112", "大漲或大跌事件", kSystem, kSystem, "J"},
        {"S00113", "單日大跌", kSystem, kSystem, "8", "", "*"},
        {"S00114", "非營收或外資", kSystem, kSystem, "0", "NOT"},
        {"S00115", "上櫃收盤價", kSystem, kSystem, "1", "", "", "A225"},
        {"S00116", "新年週收盤價增減", kSystem, kSystem, "E"},
        {"S00117", "自訂報表收盤價", kSystem, kSystem, "F"},
        {"S00118", "指數彙編收盤價", kSystem, kSystem, "1", "", "", "B021"},
        {"S00120", "多空評鑑", kSystem, kSystem, "D"},
        {"S00161", "二十日新高", kSystem, kSystem, "3"},
        {"S00162", "二十日新低", kSystem, kSystem, "3"},
        {"S00163", "收盤價連兩日上漲", kSystem, kSystem, "3"},
        {"S00164", "五日均線在二十日之上", kSystem, kSystem, "3"},
        {"S00165", "五日均線下彎", kSystem, kSystem, "3"},
        {"S00166", "百元以上收盤價", kSystem, kSystem, "3"},
        {"S00201", "電子權值概念", kSystem, kSystem, "9"},
        {"S00202", "成交熱門概念", kAdmin, kAdmin, "9"},
        {"S00203", "他機自訂概念", kUser, "PC02", "9"},
        {"S00121", "本機保護條件", kUser, "PC01", "1", "", "", "", "2", "\\", "\\PC01\\", "1234"},
        {"S00122", "本機不顯示條件", kSystem, kSystem, "1", "", "", "", "1", "\\PC01\\"},
        {"S00123", "他機自訂條件", kUser, "PC02", "3"},
        {"S00124", "暫存條件", "\\暫存的", "PC01", "1"},
        {"S00125", "粗體彩色條件", kSystem, kSystem, "2", "", "", "", "1", "\\", "\\", "", true, 255},
        {"S00126", "他機保護條件", kUser, "PC02", "1", "", "", "", "2", "\\", "\\PC02\\", "5678"},
        {"S00127", "保護且不顯示", kSystem, kSystem, "1", "", "", "", "2", "\\PC01\\", "\\PC01\\"},
        {"S00128", "他機名稱相近", kSystem, kSystem, "3", "", "", "", "1", "\\PC011\\"},
        {"S00129", "管理者保護條件", kAdmin, kAdmin, "3", "", "", "", "2", "\\", "\\PC01\\PC02\\", "admin"},
        // Back-test decisions: a return back-test and a money simulation; their settings are A049 rows.
        {"S00140", "百元股週檢查回測", kUser, "PC01", "B", "", "", "B001"},
        {"S00141", "百元股資金模擬", kUser, "PC01", "V", "", "", "B001"},
        // Advanced queries: headers only.
        {"S00301", "收盤漲幅營收一覽", kSystem, kSystem, ""},
        {"S00302", "台積電月營收", kSystem, kSystem, ""},
        {"S00303", "台積電聯發科收盤比較", kSystem, kSystem, ""},
        {"S00304", "指數彙編收盤一覽", kSystem, kSystem, ""},
        {"S00305", "成交值自訂欄位", kSystem, kSystem, ""},
        {"S00306", "上櫃收盤一覽", kUser, "PC01", ""},
        {"S00307", "上櫃收盤一覽", kUser, "PC02", ""},
        {"S00308", "收盤合計漲跌一覽", kSystem, kSystem, ""},
        {"S00320", "台積電日收盤", kSystem, kSystem, ""},
        {"S00321", "台積電季獲利", kSystem, kSystem, ""},
        {"S00322", "台積電年度股利", kSystem, kSystem, ""},
        {"S00323", "台積電月底收盤", kSystem, kSystem, ""},
        {"S00324", "台積電逐日收盤比較", kSystem, kSystem, ""},
        {"S00325", "台積電與水泥合計收盤", kSystem, kSystem, ""},
        {"S00326", "高價股月營收", kSystem, kSystem, ""},
        // Back-test decisions of the other trading modes and scopes, and one computed in the background.
        {"S00142", "百元股背景計算回測", kUser, "PC01", "B", "", "", "B001"},
        {"S00143", "二十日新低放空回測", kUser, "PC01", "B", "", "", "B001"},
        {"S00144", "多空分離策略回測", kUser, "PC01", "B", "", "", "B001"},
        {"S00145", "多空同一策略回測", kUser, "PC01", "B", "", "", "B001"},
        {"S00146", "均線多頭系統回測", kSystem, kSystem, "B", "", "", "B001"},
        {"S00147", "連兩日上漲管理者回測", kAdmin, kAdmin, "B", "", "", "B001"},
    };
    return rows;
}

void WriteHeadersAndMainRows(ado::Provider& provider) {
    auto& cipher = foundation::Crypt();
    TableWriter headers(provider, "sysclece",
                        {"條件編號", "條件名稱", "權限", "使用者名稱", "條件更新時間", "條件自訂是否顯示",
                         "條件自訂不顯示之電腦名稱", "條件解密之電腦名稱", "條件密碼", "粗體", "文字顏色", "關聯暫存"});
    TableWriter mains(
        provider, "sysdisher",
        {"條件編號", "哪一面", "參數一", "事件提示所選代號", "是否含有指定日期", "所屬樣本表", "主表暫存"});
    int minute = 0;
    for (const Saved& row : SavedConditions()) {
        headers.BeginRow()
            .Text(row.id)
            .Text(row.name)
            .Text(row.scope)
            .Text(row.owner)
            .Text("202401020900" + std::string(minute < 10 ? "0" : "") + std::to_string(minute))
            .Text(row.shown)
            .Text(row.hidden_on)
            .Text(row.unlocked_on);
        ++minute;
        if (*row.password)
            headers.Text(cipher.Fun加密(row.password, false));
        else
            headers.Null();
        headers.Integer(row.bold ? 1 : 0);
        if (row.colour)
            headers.Integer(row.colour);
        else
            headers.Null();
        headers.Integer(0).EndRow();
        if (!*row.face) continue;
        mains.BeginRow().Text(row.id).Text(row.face).Text(row.parameter);
        if (*row.event_codes)
            mains.Text(row.event_codes);
        else
            mains.Null();
        mains.Integer(0).Text(row.sample).Integer(0).EndRow();
    }
}

// Field conditions (faces 1-4, 8, F) of the content table A033.
void WriteFieldContent(ado::Provider& provider) {
    struct Field {
        const char* id;
        int number;
        const char* menu;
        const char* analysis;
        const char* op;
        const char* value;
        const char* unit;
        const char* field1;
        const char* period_kind;
        const char* period;
        int periods;
        const char* combine;
        const char* event_codes = "";
        const char* sample = "";
    };
    const Field rows[] = {
        {"S00101", 1, "M009", "1", ">", "1000000", "絕對值", "累計營收(千)", "1", "", 1, "0"},
        {"S00102", 1, "M005", "1", ">", "0", "絕對值", "外資買賣超", "1", "", 3, "1"},
        {"S00103", 1, "M002", "1", ">", "100", "絕對值", "收盤價", "1", "", 1, "0"},
        {"S00104", 1, "M002", "1", ">", "1000", "絕對值", "成交量", "1", "", 1, "0"},
        {"S00108", 1, "M002", "1", ">=", "5", "絕對值", "漲幅(%)", "1", "", 1, "0", "2330"},
        {"S00113", 1, "M002", "1", "<=", "-5", "絕對值", "漲幅(%)", "1", "", 1, "0", "*"},
        {"S00115", 1, "M002", "1", ">", "50", "絕對值", "收盤價", "1", "", 1, "0", "", "A225"},
        {"S00117", 1, "S00301", "1", ">", "100", "絕對值", "最近1日收盤價", "1", "", 1, "0"},
        {"S00118", 1, "B021", "1", ">", "1000", "絕對值", "收盤價", "1", "", 1, "0", "", "B021"},
        {"S00121", 1, "M002", "2", ">", "0", "絕對值", "收盤價", "3", "'20240102','20240105'", 2, "0"},
        {"S00121", 2, "M002", "3", "由大至小", "10", "絕對值", "成交量", "1", "", 1, "0"},
        {"S00122", 1, "M002", "1", "<", "20", "絕對值", "收盤價", "1", "", 1, "0"},
        {"S00123", 1, "M002", "1", ">", "500", "絕對值", "收盤價", "1", "", 1, "0"},
        {"S00124", 1, "M002", "1", ">", "1", "絕對值", "收盤價", "1", "", 1, "0"},
        {"S00125", 1, "M005", "1", "<", "0", "絕對值", "外資買賣超", "1", "", 1, "0"},
        {"S00126", 1, "M002", "1", ">", "200", "絕對值", "收盤價", "1", "", 1, "0"},
        {"S00127", 1, "M002", "1", ">", "300", "絕對值", "收盤價", "1", "", 1, "0"},
        {"S00128", 1, "M002", "1", ">", "400", "絕對值", "收盤價", "1", "", 1, "0"},
        {"S00129", 1, "M002", "1", "增", "1", "百分比", "收盤價", "1", "", 2, "1"},
        {"S00161", 1, "M002", "1", "新高", "20", "絕對值", "收盤價", "1", "", 1, "0"},
        {"S00162", 1, "M002", "1", "新低", "20", "絕對值", "收盤價", "1", "", 1, "0"},
        {"S00163", 1, "M002", "1", "增", "0", "絕對值", "收盤價", "1", "", 2, "1"},
        {"S00164", 1, "M002", "2", ">", "0", "絕對值", "收盤價", "1", "", 1, "0"},
        {"S00165", 1, "M002", "2", "減", "0", "絕對值", "收盤價", "1", "", 1, "0"},
        {"S00166", 1, "M002", "1", ">", "100", "絕對值", "收盤價", "1", "", 1, "0"},
    };
    TableWriter writer(provider, "sysa033",
                       {"條件編號", "內容編號", "QvMenuId", "分析類別", "比較方式", "比較數值", "比較單位",
                        "欄位名稱一", "欄位名稱二", "期間種類", "期間", "期間數目", "期間計算方式", "MA1", "MA2",
                        "事件提示所選代號", "所屬樣本表", "設定範圍", "副表暫存"});
    for (const Field& row : rows) {
        const bool moving_average = std::string(row.analysis) == "2";
        writer.BeginRow()
            .Text(row.id)
            .Integer(row.number)
            .Text(row.menu)
            .Text(row.analysis)
            .Text(row.op)
            .Text(row.value)
            .Text(row.unit)
            .Text(row.field1)
            .Text("- - 不選擇 - -")
            .Text(row.period_kind)
            .Text(row.period)
            .Integer(row.periods)
            .Text(row.combine)
            .Integer(moving_average ? 5 : 0)
            .Integer(moving_average ? 20 : 0)
            .Text(row.event_codes)
            .Text(row.sample)
            .Text("")
            .Integer(0)
            .EndRow();
    }
}

// Concepts (A031), concept weights (A035), concept ranks (A034), ranges (A032), the evaluation (A054,
// A069) and the inline items of a multi-face condition (A082).
void WriteOtherContent(ado::Provider& provider) {
    provider.Execute(
        "INSERT INTO sysa031 (概念編號, QvMenuId, 欄位名稱, 欄位名稱編號, 排序方式, 副表暫存) VALUES "
        "(N'S00201', N'M002', N'收盤價', 1, N'desc', 0), (N'S00201', N'M002', N'成交量', 2, N'desc', 0), "
        "(N'S00202', N'M002', N'成交量', 1, N'desc', 0), (N'S00203', N'M002', N'漲幅(%)', 1, N'', 0)\n"
        "INSERT INTO sysa035 (條件編號, 內容編號, 概念編號, [概念強弱比重(%)], [條件下概念強弱比重總合(%)], 期間種類, "
        "期間, 期間數目, 選取前多少名, 所屬樣本表, 副表暫存) VALUES "
        "(N'S00105', 1, N'S00201', 60, 100, N'1', N'', 1, N'top 10', N'', 0), "
        "(N'S00105', 2, N'S00202', 40, 100, N'1', N'', 1, N'top 10', N'', 0), "
        "(N'S00105', 3, N'S00203', 20, 100, N'1', N'', 1, N'top 10', N'', 0)\n"
        "INSERT INTO sysa034 (條件編號, 內容編號, 概念編號, 期間種類, 期間, 期間數目, 前多少名, 選股樣本方式, "
        "排序方式, "
        "期間計算方式, 所屬樣本表, 副表暫存) VALUES "
        "(N'S00106', 1, N'S00202', N'1', N'', 1, N'top 5', N'1', N'desc', N'0', N'', 0)\n"
        "INSERT INTO sysa032 (條件編號, 內容編號, QvMenuId, 欄位名稱, 比較方式, 比較單位, 期間種類, 期間, 期間數目, "
        "選取前多少名, 所屬樣本表, 副表暫存) VALUES "
        "(N'S00107', 1, N'M002', N'收盤價', N'漲', N'百分比', N'3', N'20240102,20240105', 2, N'top 10', N'', 0), "
        "(N'S00116', 1, N'M002', N'收盤價', N'漲', N'絕對值', N'3', N'20240102,20240105', 2, N'>0', N'', 0)\n"
        "INSERT INTO sysa054 (評鑑編號, 條件編號, 條件哪一面, 內容編號, 副表暫存) VALUES "
        "(N'S00120', N'S00101', N'1', 1, 0), (N'S00120', N'S00103', N'3', 2, 0), "
        "(N'S00120', N'NOT S00102', N'2', 3, 0)\n"
        "INSERT INTO sysa069 (條件編號, 內容編號, 評鑑編號, 比較欄位種類, 比較方式, 比較數值, 期間種類, 期間, "
        "期間數目, "
        "所屬樣本表, 副表暫存) VALUES "
        "(N'S00109', 1, N'S00120', N'多方', N'>=', N'2', N'1', N'', 1, N'', 0)\n"
        "INSERT INTO sysa082 (條件編號, 內容編號, 組合條件內容, 組合條件面向, 所屬樣本表, 副表暫存) VALUES "
        "(N'S00110', 1, N'QvMenuId@=@M002@;@分析類別@=@1@;@比較方式@=@>@;@比較數值@=@100@;@比較單位@=@絕對值"
        "@;@欄位名稱一@=@收盤價@;@欄位名稱編號一@=@1@;@欄位名稱二@=@- - 不選擇 - "
        "-@;@欄位名稱編號二@=@0@;@期間種類@=@1@;@期間@=@@;@期間數目@=@1"
        "@;@期間計算方式@=@0@;@MA1@=@0@;@MA2@=@0', N'1', N'', 0), "
        "(N'S00110', 2, N'概念編號@=@S00201@;@概念強弱比重(%)@=@100@;@條件下概念強弱比重總合(%)@=@100"
        "@;@期間種類@=@1@;@期間@=@@;@期間數目@=@1@;@選取前多少名@=@top 10', N'5', N'', 0)\n"
        "INSERT INTO sysa037 (條件編號, 內容流水號, 內容編號, 內容哪一面, 組合規則, 說明, 副表暫存) VALUES "
        "(N'S00111', 1, N'S00101', N'1', N'2', NULL, 0), (N'S00111', 2, N'NOT S00104', N'4', N'2', NULL, 0), "
        "(N'S00112', 1, N'S00108', N'8', N'1', NULL, 0), (N'S00112', 2, N'S00113', N'8', N'1', NULL, 0), "
        "(N'S00114', 1, N'S00101', N'1', N'1', NULL, 0), (N'S00114', 2, N'S00102', N'2', N'1', NULL, 0)");
}

}  // namespace

void WriteConditionRows(ado::Provider& provider) {
    WriteHeadersAndMainRows(provider);
    WriteFieldContent(provider);
    WriteOtherContent(provider);
    WriteAdvancedQueryRows(provider);
}

}  // namespace qv::sampledb
