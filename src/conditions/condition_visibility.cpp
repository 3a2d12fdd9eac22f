/*
 * Builds the SQL fragments that decide which saved conditions the current user and computer get to
 * see. They are plain text for a caller's WHERE clause, and the names in them come from the
 * request context. The visibility filter combines scope and owner with the show and hide columns,
 * and is remembered for its last inputs. The sample filter and the scope test are simpler pieces,
 * made anew at each call.
 */
#include "conditions/condition_visibility.h"

#include <tuple>

#include "catalogue/well_known_views.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/system/thread_state.h"
#include "platform/vb/text.h"

namespace qv::conditions {
namespace {

using foundation::SqlTextValue;

// The LIKE pattern "%\<ComputerName>\%" that matches this computer's name literally.
std::string ListedComputerPattern() {
    // The backslashes around the name mark a whole entry in the stored list, so PC1 does not match
    // an entry for PC10. LikeLiteral deals with the pattern characters before SqlTextValue
    // prepares the result for the quoted literal.
    return "'%\\" + SqlTextValue(foundation::LikeLiteral(foundation::Context().ComputerName)) + "\\%'";
}

std::string MakeVisibilityFilter(const std::string& scopes) {
    const auto& context = foundation::Context();
    // Turns the comma list into OR tests: "\系統的,\使用者" becomes sysclece.權限='\系統的' or
    // sysclece.權限='\使用者'. Blanks after a comma would become part of the scope.
    std::string tests = "sysclece.權限='" + vb::Replace(SqlTextValue(scopes), ",", "' or sysclece.權限='") + "'";
    // This and the next two replacements add the owner that belongs to each known scope. They
    // match the exact text built above, so a change to its form must be made here too. Any other
    // scope keeps its bare test.
    tests =
        vb::Replace(tests, "sysclece.權限='\\系統的'", "(sysclece.權限='\\系統的' and sysclece.使用者名稱='\\系統的')");
    tests = vb::Replace(tests, "sysclece.權限='\\管理者'",
                        "(sysclece.權限='\\管理者' and sysclece.使用者名稱='" + SqlTextValue(context.AdminName) + "')");
    tests =
        vb::Replace(tests, "sysclece.權限='\\使用者'",
                    "(sysclece.權限='\\使用者' and sysclece.使用者名稱='" + SqlTextValue(context.ComputerName) + "')");
    const std::string listed = ListedComputerPattern();
    // The null test is needed because NOT LIKE on a null column is not true in SQL, which would
    // drop conditions that hide from nobody.
    const std::string not_hidden =
        "(sysclece.條件自訂不顯示之電腦名稱 not like " + listed + " or sysclece.條件自訂不顯示之電腦名稱 is null)";
    // Mode '1' shows a condition to every computer not on its hidden list; mode '2' also requires
    // this computer in 條件解密之電腦名稱. Any other value shows nothing. The parentheses around the scope
    // tests keep their ORs from escaping the And.
    return "(" + tests + ") And ((sysclece.條件自訂是否顯示='1' and " + not_hidden +
           ") or (sysclece.條件自訂是否顯示='2' and sysclece.條件解密之電腦名稱 like " + listed + " and " + not_hidden +
           "))";
}

}  // namespace

std::string FunStr_ConditionVisibilityFilter(const std::string& scopes) {
    // A request asks for the same filter several times; it is made from the scopes and the context's names.
    const auto& context = foundation::Context();
    // The tuple must hold every value the text depends on. If the filter came to use another
    // context value without adding it here, an outdated text could be returned.
    return LastMadeFor(std::tuple(scopes, context.AdminName, context.ComputerName),
                       [&](const auto&) { return MakeVisibilityFilter(scopes); });
}

std::string FunStr_SampleTableFilter(const std::string& code) {
    std::string filter;
    // For these codes, rows with an empty or null sample table count as belonging to the sample;
    // any other code demands an exact match.
    if (code.empty() || code == "A058" || code == "B001")
        filter =
            " AND (<<ViewName>>.所屬樣本表='<<QvMenuID>>' OR <<ViewName>>.所屬樣本表='' OR "
            "<<ViewName>>.所屬樣本表 is null ) ";
    else
        filter = " and (" + catalogue::Views().View_A036 + ".所屬樣本表='<<QvMenuID>>') ";
    // The code is filled in last, so a placeholder that happened to stand in it would not be
    // replaced by the view name.
    filter = vb::Replace(filter, "<<ViewName>>", catalogue::Views().View_A036);
    return vb::Replace(filter, "<<QvMenuID>>", SqlTextValue(code));
}

// The result has ORs but no outer parentheses, so a caller that joins it with "and" must add them.
// The joiner has to bring its own blanks and the qualifier its own dot. The system scope is tested
// without an owner, unlike in the visibility filter.
std::string ScopeOwnerTest(const std::string& joiner, const std::string& qualifier) {
    const auto& context = foundation::Context();
    const std::string scope = qualifier + "權限=";
    const std::string owner = qualifier + "使用者名稱='";
    return scope + "'\\系統的'" + joiner + "(" + scope + "'\\管理者' and " + owner + SqlTextValue(context.AdminName) +
           "')" + joiner + "(" + scope + "'\\使用者' and " + owner + SqlTextValue(context.ComputerName) + "')";
}

}  // namespace qv::conditions
