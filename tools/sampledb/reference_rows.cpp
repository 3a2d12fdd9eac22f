// The reference rows of the sample database. Runs on the caller's thread.
#include "sampledb/reference_rows.h"

#include <fmt/format.h>

#include "foundation/cipher.h"
#include "sampledb/table_writer.h"

namespace qv::sampledb {
namespace {

void WriteCodes(ado::Provider& provider, const std::vector<StockInfo>& universe) {
    TableWriter all(provider, "sysindicall", {"股票代號", "股票名稱", "上市上櫃", "英文名稱"});
    for (const StockInfo& s : universe) {
        all.BeginRow().Text(s.code).Text(s.name).Text(s.market).Text(s.english);
        all.EndRow();
    }
    all.Flush();
    TableWriter common(provider, "sysb001", {"股票代號", "股票名稱", "上市上櫃", "英文名稱", "類別"});
    for (const StockInfo& s : universe) {
        if (!s.IsCommonStock()) continue;
        common.BeginRow().Text(s.code).Text(s.name).Text(s.market).Text(s.english).Text(s.last_quote ? "" : "普通股");
        common.EndRow();
    }
    common.Flush();
    TableWriter industry(provider, "sysa109", {"股票代號", "產業代號"});
    for (const StockInfo& s : universe) {
        if (s.industry.empty()) continue;
        industry.BeginRow().Text(s.code).Text(s.industry);
        industry.EndRow();
    }
    industry.Flush();
    TableWriter names(provider, "sysa063", {"代號", "名稱"});
    for (const auto& [code, name] : Industries()) {
        names.BeginRow().Text(code).Text(name);
        names.EndRow();
    }
    names.BeginRow().Text("TWA00").Text("加權指數");
    names.EndRow();
    names.BeginRow().Text("TWC00").Text("櫃買指數");
    names.EndRow();
}

// A folder table and its member table, with the folders' ids written explicitly.
void WriteGroups(ado::Provider& provider, const std::string& folders, const std::string& members,
                 const std::vector<std::pair<std::string, int>>& folder_rows,
                 const std::vector<std::pair<int, std::string>>& member_rows) {
    std::string batch = fmt::format("SET IDENTITY_INSERT {} ON\n", folders);
    for (std::size_t i = 0; i < folder_rows.size(); ++i)
        batch += fmt::format("INSERT INTO {} (代號, 名稱, 上層ID) VALUES ({}, {}, {})\n", folders, i + 1,
                             SqlText(folder_rows[i].first), folder_rows[i].second);
    batch += fmt::format("SET IDENTITY_INSERT {} OFF\n", folders);
    provider.Execute(batch);
    TableWriter writer(provider, members, {"所屬ID", "股票代號"});
    for (const auto& [folder, code] : member_rows) {
        writer.BeginRow().Integer(folder).Text(code);
        writer.EndRow();
    }
}

void WriteSamplesAndGroups(ado::Provider& provider) {
    const std::vector<std::pair<std::string, int>> system_folders = {
        {"產業", 0}, {"半導體", 1}, {"IC設計", 2}, {"金融", 0}};
    const std::vector<std::pair<int, std::string>> system_members = {
        {1, "1101"}, {1, "1216"}, {2, "2330"}, {2, "3105"}, {2, "6488"}, {3, "2454"}, {3, "3105"}, {4, "2882"}};
    WriteGroups(provider, "sysa016", "sysa017", system_folders, system_members);
    auto member_folders = system_folders;
    member_folders.push_back({"會員精選", 0});
    auto member_members = system_members;
    member_members.push_back({5, "2317"});
    member_members.push_back({5, "2603"});
    WriteGroups(provider, "sysgroupmain", "sysgroupsecond", member_folders, member_members);

    TableWriter conditions(provider, "sysa039", {"代號", "名稱", "權限", "使用者名稱", "是否顯示", "種類"});
    const std::vector<std::vector<std::string>> condition_rows = {
        {"S00101", "營收成長", "\\系統的", "\\系統的", "1", "1"},
        {"S00102", "外資連買", "\\管理者", "\\管理者", "1", "2"},
        {"S00103", "高價股", "\\使用者", "PC01", "1", "3"},
        {"S00104", "暫存條件", "\\暫存的", "PC01", "1", "3"},
    };
    for (const auto& row : condition_rows) {
        conditions.BeginRow()
            .Text(row[0])
            .Text(row[1])
            .Text(row[2])
            .Text(row[3])
            .Integer(std::stoi(row[4]))
            .Text(row[5]);
        conditions.EndRow();
    }
    conditions.Flush();
    TableWriter concepts(provider, "sysa059", {"代號", "名稱", "類別", "概念股"});
    for (const auto& row : std::vector<std::vector<std::string>>{{"2330", "半導體甲", "24", "AI、電動車"},
                                                                 {"2454", "半導體乙", "24", "AI、5G"},
                                                                 {"3105", "半導體丙", "24", "電動車"}}) {
        concepts.BeginRow().Text(row[0]).Text(row[1]).Text(row[2]).Text(row[3]);
        concepts.EndRow();
    }
    concepts.Flush();
    TableWriter otc(provider, "sysa225", {"股票代號", "股票名稱"});
    for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
             {"3105", "半導體丙"}, {"6488", "半導體丁"}, {"8069", "光電甲"}}) {
        otc.BeginRow().Text(code).Text(name);
        otc.EndRow();
    }
}

// Renames, sub-categories, the release calendar and the small settings tables.
void WriteSmallTables(ado::Provider& provider) {
    std::string batch;
    batch +=
        "INSERT INTO sysclasub (QvMenuID, 次分類中文名稱, 次分類代號所屬qvmenuid) VALUES (N'A059', N'題材', "
        "N'A059C')\n";
    batch +=
        "INSERT INTO sysa064 (QvMenuID, 次分類代號所屬qvmenuid, 對應欄位名稱) VALUES (N'A059', N'A059C', N'概念股')\n";
    batch +=
        "INSERT INTO sysa066 (所屬表格QvMenuId, 舊欄位名稱, 新欄位名稱) VALUES (N'M002', N'成交張數', N'成交量')\n";
    batch += "INSERT INTO sysa067 (舊表格名稱, 新表格名稱) VALUES (N'日收盤表', N'日收盤表排行')\n";
    for (int month = 1; month <= 12; ++month) {
        // Revenue of a month is published on the tenth of the next month.
        const int data_month = month == 1 ? 12 : month - 1;
        batch += fmt::format(
            "INSERT INTO sysa187 (QvMenuID, 取得資料日期, 西元年起, 西元年迄, 日期後資料月季年, 是否跨年) "
            "VALUES (N'M009', N'{:02d}10', 2000, 2099, N'{:02d}', {})\n",
            month, data_month, month == 1 ? 1 : 0);
    }
    for (const auto& [day, quarter, crosses] : std::vector<std::tuple<const char*, const char*, int>>{
             {"0331", "04", 1}, {"0515", "01", 0}, {"0814", "02", 0}, {"1114", "03", 0}}) {
        batch += fmt::format(
            "INSERT INTO sysa187 (QvMenuID, 取得資料日期, 西元年起, 西元年迄, 日期後資料月季年, 是否跨年) "
            "VALUES (N'M520', N'{}', 2000, 2099, N'{}', {})\n",
            day, quarter, crosses);
    }
    for (int month = 1; month <= 12; ++month)
        batch += fmt::format("INSERT INTO sysQ2M (月份, 季別) VALUES (N'{:02d}', N'{:02d}')\n", month, (month + 2) / 3);
    batch += "INSERT INTO syschkinds (代號) VALUES (N'03')\nINSERT INTO syschkinds (代號) VALUES (N'04')\n";
    batch += "INSERT INTO sysrecommend (編號, 內容) VALUES (N'1', N'本週推薦：半導體族群營收創新高。')\n";
    batch +=
        "INSERT INTO sysbacktesting (組別ID, 能操作方式, 能設定持股比例, 能交易成本, 能個股權重計算, 能顯示進階設定, "
        "能改期間, 能改進階設定, 能檢查停損利, 能改計算週期, 能設定持股上限, 能改買賣價位取用原則, 操作方式, "
        "設定持股比例, 交易成本, 個股權重計算方式, 期間起, 期間迄, 買賣條件計算週期, 買賣價位取用原則, 設定持股上限) "
        "VALUES (N'G1', 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, N'作多', 1, 1, N'2', N'20230103', N'20240628', N'交易日', "
        "N'2', N'10')\n";
    batch += "INSERT INTO sysb048 (代號, 名稱) VALUES (N'TWA00', N'加權指數')\n";
    batch += "INSERT INTO sysb048 (代號, 名稱) VALUES (N'TWC00', N'櫃買指數')\n";
    for (const char* table :
         {"sysa024", "sysa028", "sysa040", "sysa041", "sysa056", "sysb007", "sysb011", "sysb014", "sysb015", "sysb074"})
        batch += fmt::format("INSERT INTO {} (代號, 名稱) VALUES (N'01', N'甲類'), (N'02', N'乙類')\n", table);
    provider.Execute(batch);
}

// Five portfolio indices with their headers: three of fixed members (face H: given weights, automatic
// weights by capital, members that leave and join) and two dynamic ones (face O: the OTC sample by market
// value, the stocks of a saved condition equally weighted); and one formula column with its header.
void WriteIndexesAndFormula(ado::Provider& provider) {
    struct Index {
        const char* id;
        const char* name;
        const char* face;
        const char* members;
        const char* weights;
        const char* weight_method;
    };
    const Index indices[] = {
        {"S00130", "水泥半導體指數", "H", "1101,2330", "50,50", "2"},
        {"S00131", "半導體自動權重指數", "H", "2330,2454,3105", "自動,自動,自動", "1"},
        {"S00132", "上櫃樣本動態指數", "O", "'A225'", "自動", "1"},
        // 1598 leaves when it is delisted, 6488 leaves and joins again around its suspension.
        {"S00133", "水泥半導體進出指數", "H", "1101,1598,2330,6488", "25,25,25,25", "1"},
        // Day by day the stocks that the saved condition S00115 selects, equally weighted.
        {"S00134", "上櫃收盤價條件動態指數", "O", "動態S00115", "自動", "2"},
    };
    TableWriter headers(provider, "sysclece",
                        {"條件編號", "條件名稱", "權限", "使用者名稱", "條件更新時間", "條件自訂是否顯示",
                         "條件自訂不顯示之電腦名稱", "條件解密之電腦名稱", "粗體", "關聯暫存"});
    TableWriter faces(
        provider, "sysdisher",
        {"條件編號", "哪一面", "參數一", "事件提示所選代號", "是否含有指定日期", "所屬樣本表", "主表暫存"});
    TableWriter definitions(provider, "sysindex",
                            {"條件編號", "股票代號", "權重(%)", "個股權重計算方式", "基準日", "基準日指數初始值",
                             "除權息計算方式", "副表暫存"});
    // A system condition's header row: shown everywhere, enciphered nowhere.
    const auto system_header = [&headers](const std::string& id, const std::string& name) {
        headers.BeginRow()
            .Text(id)
            .Text(name)
            .Text("\\系統的")
            .Text("\\系統的")
            .Text("20240102090000")
            .Text("1")
            .Text("\\")
            .Text("\\")
            .Integer(0)
            .Integer(0);
        headers.EndRow();
    };
    // A formula column of the daily quotes, listed among the advanced-query fields by its id.
    system_header("S00401", "成交值估算");
    provider.Execute(
        "INSERT INTO sysforma (公式編號, QvMenuId或編號, 公式內容, Where條件, 副表暫存) "
        "VALUES (N'S00401', N'M002', N'[收盤價]*[成交量]', N'', 0)\n"
        "INSERT INTO sysa043 (欄位編號) VALUES (N'[S00401]')");
    for (const Index& index : indices) {
        system_header(index.id, index.name);
        faces.BeginRow()
            .Text(index.id)
            .Text(index.face)
            .Text("")
            .Text("")
            .Integer(0)
            .Text(index.face[0] == 'O' ? "A225" : "")
            .Integer(0);
        faces.EndRow();
        definitions.BeginRow()
            .Text(index.id)
            .Text(index.members)
            .Text(index.weights)
            .Text(index.weight_method)
            .Text("20230103")
            .Number(1000)
            .Text("1")
            .Integer(0);
        definitions.EndRow();
    }
}

void WriteSettings(ado::Provider& provider, const ReferenceFacts& facts) {
    auto& cipher = foundation::Crypt();
    const std::vector<std::vector<std::string>> rows = {
        {"QvQuote", "TYPE", "News", cipher.Fun加密("1", false)},
        {"QvQuote", "TYPE", "Date", fmt::format("{}", facts.last_trading_day)},
        {"DrevonaServer", "TYPE", "MainTable", cipher.Fun加密("M438", false)},
        {"Drevona", "TYPE", "SampleMarketID", "B001:TWA00;A225:TWC00"},
        {"Drevona", "TYPE", "NewMonth", fmt::format("{}", facts.newest_month)},
        {"Drevona", "TYPE", "NewQuarter", fmt::format("{}", facts.newest_quarter)},
        {"SampleDb", "TYPE", "Profile", facts.profile},
        {"SampleDb", "TYPE", "Seed", fmt::format("{}", facts.seed)},
        {"SampleDb", "TYPE", "CipherCheck", cipher.Fun加密("QV", false)},
    };
    TableWriter writer(provider, "sysdata", {"appname", "sectionname", "keyname", "setting"});
    for (const auto& row : rows) {
        writer.BeginRow().Text(row[0]).Text(row[1]).Text(row[2]).Text(row[3]);
        writer.EndRow();
    }
}

}  // namespace

void WriteReferenceRows(ado::Provider& provider, const std::vector<StockInfo>& universe, const ReferenceFacts& facts) {
    WriteCodes(provider, universe);
    WriteSamplesAndGroups(provider);
    WriteSmallTables(provider);
    WriteIndexesAndFormula(provider);
    WriteSettings(provider, facts);
}

}  // namespace qv::sampledb
