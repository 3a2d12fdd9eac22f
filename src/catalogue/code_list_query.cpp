// The code-list text of a query. Caller's thread.
#include "catalogue/code_list_query.h"

#include <memory>
#include <string_view>
#include <vector>

#include "catalogue/record_reader.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"

namespace qv::catalogue {
namespace {

constexpr const char* kStep = "[20220105][10][00c][00b][50][20a][25a多股][10][14a]";

constexpr std::int16_t kProgressLevel = 2;

// A step's line, made only when the timestamp log writes lines of its level.
void Progress(std::string_view step, std::string_view text) {
    if (kProgressLevel > foundation::Logs().TimestampLogLevel) return;
    foundation::Sub_TimestampLog(std::string(kStep).append(step).append("{GFunStr_取得符合條件的股票}").append(text),
                                 kProgressLevel);
}

std::string CodesOf(const std::string& sql) {
    Progress("[10]", "預備連線DB查詢");
    const std::shared_ptr<const ado::ResultSet> result = foundation::FunRows_ReadKept(sql, "錯誤'86'：");
    Progress("[15]", "查詢結束");
    foundation::Sub_TimestampLog(sql, 3);
    if (!foundation::QueryRunner().QueryOk) return {};
    std::string codes;
    if (result && result->has_rows && !result->rows.empty()) {
        Progress("[20]", "將迴圈將股票代號串列成字串");
        codes = CodeListText(result->rows);
        Progress("[20]", "將迴圈將股票代號串列成字串 結束");
    }
    Progress("[99]", "函數結束");
    return codes;
}

}  // namespace

std::string CodeListText(const std::vector<std::vector<vb::Variant>>& rows) {
    // The codes of the first column, row after row, joined by "','" within one pair of quotes, read where the
    // rows hold them without a copy of a code.
    if (rows.empty()) return {};
    std::string codes(1, '\'');
    bool first = true;
    for (const std::vector<vb::Variant>& row : rows) {
        if (!first) codes += "','";
        first = false;
        const vb::Variant& code = row.front();
        if (code.IsString())
            codes += code.Str();
        else
            codes += TextValue(code);
    }
    codes += '\'';
    return codes;
}

std::string GFunStr_取得符合條件的股票(const std::string& sql, const std::string& /*hint*/,
                                       const std::string& /*spare*/) {
    Progress("[00]", "初始化");
    if (sql.empty()) {
        Progress("[99]", "函數結束");
        return {};
    }
    return CodesOf(sql);
}

}  // namespace qv::catalogue
