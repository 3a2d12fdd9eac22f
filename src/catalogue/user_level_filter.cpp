// Sample kinds and the user-level filter. Caller's thread.
#include "catalogue/user_level_filter.h"

#include "catalogue/catalogue_lookups.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"

namespace qv::catalogue {

std::string FunStr_SampleKindCode(const std::string& sampleCode) {
    if (sampleCode == "1") return "1";
    if (sampleCode == "MA07") return "L";
    if (sampleCode.empty() || sampleCode == "0" || sampleCode == "MA06") return "0";
    return FunStr_TableDefSampleCode(sampleCode);
}

std::string FunStr_UserLevelFilter(std::string& sampleCode, std::string& scopeSelector) {
    // The computer name is a value inside the statement: its quotes are doubled so it stays one literal.
    const std::string computer = foundation::SqlTextValue(foundation::Context().ComputerName);
    std::string scope;
    if (scopeSelector.empty()) {
        scope = "權限='\\系統的' or 權限='\\管理者' or (權限='\\使用者' and 使用者名稱='" + computer +
                "' And 是否顯示=1) or (權限='\\暫存的' and 使用者名稱='" + computer + "')";
    } else {
        if (scopeSelector == "*\\系統的" || scopeSelector == "*\\管理者") {
            scope = "權限='" + scopeSelector.substr(1) + "'";
        } else if (scopeSelector == "*\\使用者") {
            scope = "權限='\\使用者' and 使用者名稱='" + computer + "' ";
        }
        if (sampleCode == "MA07") sampleCode.clear();
    }
    const std::string kind = FunStr_SampleKindCode(sampleCode);
    const std::string tail = kind == "0" ? "' or 種類 is null) " : "') ";
    return "(" + scope + ") and (種類='" + foundation::SqlTextValue(kind) + tail;
}

}  // namespace qv::catalogue
