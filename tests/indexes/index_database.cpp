// Per-test copies of the small sample database with the catalogue loaded.
#include "index_database.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "platform/vb/conversions.h"

namespace qv::indexes::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A text for an N'…' literal: its quotes doubled.
std::string Quoted(const std::string& text) {
    std::string quoted;
    for (char ch : text) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    return quoted;
}

std::string Number(double value) {
    return vb::NumberText(value);
}

}  // namespace

// Eight months of quotes of a dozen stocks and the two market indices, up to 20240628: the delisting of
// 1598 (its last quote on 20231130) and the suspension of 6488 (20240108-20240110) fall inside.
IndexDatabase::IndexDatabase()
    : CopiedDatabaseTest(qv::testing::TemplateDatabase({"index_database", 12, 20231101, "quotes"}),
                         "2024/06/28 20:00:00") {}

void IndexDatabase::PutQuote(const Quote& q) {
    Run(fmt::format(
        "DELETE FROM sysdbase WHERE 股票代號=N'{0}' AND 日期=N'{1}'\n"
        "INSERT INTO sysdbase (股票代號, 日期, 股票名稱, 開盤價, 最高價, 最低價, 收盤價, [漲幅(%)], "
        "[成交金額(千)], 成交量, [總市值(億)], [股本(百萬)]) VALUES (N'{0}', N'{1}', N'測試{0}', {2}, {3}, "
        "{4}, {5}, {6}, {7}, {8}, {9}, {10})\n"
        "IF NOT EXISTS (SELECT * FROM sysindicall WHERE 股票代號=N'{0}') INSERT INTO sysindicall "
        "(股票代號, 股票名稱) VALUES (N'{0}', N'測試{0}')",
        q.code, q.day, Number(q.open), Number(q.high), Number(q.low), Number(q.close), Number(q.change_percent),
        q.turnover_thousands, q.volume, Number(q.market_value), Number(q.capital)));
}

void IndexDatabase::PutDefinition(const std::string& code, const std::string& members, const std::string& weights,
                                  const std::string& weight_method, const std::string& ex_rights,
                                  const std::string& base_date, const std::string& base_value) {
    Run(
        fmt::format("DELETE FROM sysindex WHERE 條件編號=N'{0}'\n"
                    "INSERT INTO sysindex (條件編號, 股票代號, [權重(%)], 個股權重計算方式, 基準日, 基準日指數初始值, "
                    "除權息計算方式, 副表暫存) VALUES (N'{0}', N'{1}', N'{2}', N'{3}', N'{4}', {5}, {6}, 0)",
                    Quoted(code), Quoted(members), Quoted(weights), weight_method, base_date, base_value,
                    ex_rights.empty() ? "NULL" : "N'" + ex_rights + "'"));
}

std::string IndexDatabase::ErrorLog() const {
    return ReadFile(Home() / "qvlink.log");
}

std::string IndexLogText(const fs::path& home) {
    std::string text;
    const fs::path folder = home / "QvDOINDEX_LOG";
    if (!fs::exists(folder)) return text;
    for (const auto& entry : fs::directory_iterator(folder)) text += ReadFile(entry.path());
    return text;
}

}  // namespace qv::indexes::testing
