// Raising and logging screening failures (see screening_failure.h).
#include "screening/screening_failure.h"

#include "catalogue/code_list_query.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"

namespace qv::screening {

void RaiseScreeningFailure(const std::string& what, const std::string& error_text) {
    const std::string message = "篩選失敗：" + what + "：" + foundation::QueryRunner().LastQueryError;
    foundation::Sub_ErrorLog(message);
    foundation::Sub_Log(message, foundation::Context().LogDir, 1);
    throw ScreeningFailure(error_text);
}

std::string FunStr_RunCodeListSql(const std::string& sql, const std::string& what, const std::string& caller) {
    foundation::QueryRunner().QueryOk = true;
    std::string codes = catalogue::GFunStr_取得符合條件的股票(sql, "", caller);
    if (!foundation::QueryRunner().QueryOk) RaiseScreeningFailure(what + "：" + sql);
    return codes;
}

std::string FunStr_RunBuilderSql(const std::string& sql, const std::string& what, const std::string& caller) {
    if (sql.rfind("Error_", 0) == 0) RaiseScreeningFailure(what, sql);
    // An empty statement is the builder's answer that no period or window start exists: no code meets.
    if (sql.empty()) return {};
    return FunStr_RunCodeListSql(sql, what, caller);
}

}  // namespace qv::screening
