// The saved-filter commands (see saved_filter_commands.h).
#include "screening/saved_filter_commands.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "catalogue/stock_list.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_visibility.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/system/thread_state.h"
#include "platform/vb/text.h"
#include "screening/category_codes.h"
#include "screening/combined_screen.h"
#include "screening/content_columns.h"
#include "screening/face_builders.h"
#include "screening/list_algebra.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/screening_service.h"

namespace qv::screening {
namespace {

constexpr const char* kCaller = "QvTrans";

bool IsEightDigitDate(const std::string& date) {
    return date.size() == 8 && std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The main row of the condition: its id, face and event-hint codes; false when there is none.
struct MainRow {
    std::string id, face, hints;
};

// Who may screen a condition: every condition, or only those this user sees on this computer.
enum class Lookup { AnyCondition, VisibleOnly };

// The lookup of the condition's main row by face and name, or by id for an empty face. A visible-only
// lookup keeps the conditions whose scope and visibility let this user see them on this computer, and
// of a name that several of them share takes the system's first, then the administrator's, then the
// user's own.
std::string MainRowSql(const std::string& aspect, const std::string& name, Lookup lookup) {
    const std::string& a = catalogue::Views().View_A036;
    const bool visible_only = lookup == Lookup::VisibleOnly;
    // Written in one text, part after part.
    std::string sql;
    sql.reserve(1024);
    sql.append(aspect.empty() ? "select " : "select top 1 ");
    sql.append(a)
        .append(".條件編號,")
        .append(a)
        .append(".哪一面, ")
        .append(a)
        .append(".事件提示所選代號 from ")
        .append(a);
    if (!aspect.empty() || visible_only)
        sql.append(" left outer join sysclece on ").append(a).append(".條件編號=sysclece.條件編號");
    sql.append(" where ").append(a);
    if (aspect.empty())
        sql.append(".條件編號='").append(foundation::SqlTextValue(name)).append("'");
    else
        sql.append(".哪一面='")
            .append(foundation::SqlTextValue(aspect))
            .append("' and sysclece.條件名稱='")
            .append(foundation::SqlTextValue(name))
            .append("'");
    if (visible_only)
        sql.append(" and (").append(conditions::FunStr_ConditionVisibilityFilter(conditions::kAllScopes)).append(")");
    if (!aspect.empty() && visible_only)
        sql.append(" order by case sysclece.權限 when '\\系統的' then 1 when '\\管理者' then 2 else 3 end,")
            .append(a)
            .append(".條件編號");
    return sql;
}

// The last main-row lookup of this thread that ran, with the change stamp of the tables it reads taken
// before it ran: the same lookup gives the same answer while that stamp stays, whoever else writes the
// database meanwhile.
struct KeptMainRowLookup {
    std::string sql;
    std::string stamp;  // empty: nothing kept
    std::string outcome;
    MainRow main;
};

// The change stamp of the rows a main-row lookup reads; nothing when the engine cannot tell (a server, or a
// view standing for the conditions' table).
std::optional<std::string> MainRowStamp() {
    const ado::ConnectionPtr& conn = foundation::QueryRunner().Conn;
    if (!conn) return std::nullopt;
    return conn->ChangeStamp({catalogue::Views().View_A036, "sysclece"});
}

// Runs the lookup `sql`; the "Error_" text of a failed or empty lookup, or the empty text when found.
std::string ReadMainRow(const std::string& sql, MainRow& main) {
    ado::RecordsetPtr found = foundation::FunRs_ExecuteKept(sql, "");
    if (!foundation::QueryRunner().QueryOk || !found) return kSavedFilterLookupFailed;
    if (found->Eof()) {
        foundation::Sub_CloseRecordset(found);
        return kSavedFilterNotFound;
    }
    main = MainRow{FunStr_ColumnText(*found, "條件編號"), FunStr_ColumnText(*found, "哪一面"),
                   FunStr_ColumnText(*found, "事件提示所選代號")};
    foundation::Sub_CloseRecordset(found);
    return "";
}

// Finds the main row of the condition named `name` (by id for an empty aspect); the "Error_" text of a
// failed or empty lookup, or the empty text when found. A lookup asked again while the tables it reads
// are unchanged is answered from the last one instead of running again.
std::string FunStr_FindMainRow(const std::string& aspect, const std::string& name, Lookup lookup, MainRow& main) {
    const std::string sql = MainRowSql(aspect, name, lookup);
    const std::optional<std::string> stamp = MainRowStamp();
    KeptMainRowLookup& kept = ThreadState<KeptMainRowLookup>();
    if (stamp && !kept.stamp.empty() && kept.stamp == *stamp && kept.sql == sql) {
        if (kept.outcome.empty()) main = kept.main;
        return kept.outcome;
    }
    kept = {};
    const std::string outcome = ReadMainRow(sql, main);
    if (stamp && !stamp->empty() && outcome != kSavedFilterLookupFailed)
        kept = {sql, *stamp, outcome, outcome.empty() ? main : MainRow{}};
    return outcome;
}

// Makes the listed stocks the current group sample, whole and selected, whatever an earlier call of the
// thread left there: a selection is then narrower than the sample only where the command narrows it.
void LoadListedStocksAsSample() {
    const std::string codes = catalogue::GSub_LoadStockList();
    auto& samples = catalogue::SampleMembers();
    samples.GroupSampleSelection = codes;
    samples.GroupSampleSource = codes;
    samples.AllStocksCodes = codes;
}

// The starting selection: the listed stocks, or the condition's event-hint codes when it names some.
void StartFromListedStocks(const std::string& hints) {
    LoadListedStocksAsSample();
    auto& samples = catalogue::SampleMembers();
    const std::string quoted = "'" + vb::Replace(vb::Replace(hints, "'", ""), ",", "','") + "'";
    const std::string trimmed = vb::Trim(quoted);
    if (trimmed != "" && trimmed != "''" && trimmed != "'*'") samples.GroupSampleSelection = quoted;
}

ScreeningRequest MemberRequest(const std::string& id, const std::string& face, const std::string& running,
                               const std::string& join, const std::string& date) {
    ScreeningRequest request;
    request.Str_條件編號 = id;
    request.Str_哪一面 = face;
    request.Str_RunningList = running;
    request.Str_JoinWord = join;
    request.Str_Date = date;
    request.Str_PeriodContext = "D";
    request.Str_CallerProgram = kCaller;
    return request;
}

// A combination: its rows screened from the selection and joined, complemented when its first row's
// 參數一 holds anything.
std::string ScreenCombination(const std::string& id, const std::string& date) {
    CombinationContext context;
    context.Date = date;
    context.StartList = catalogue::SampleMembers().GroupSampleSelection;
    context.PeriodContext = "D";
    context.CallerProgram = kCaller;
    const CombinationRows rows = FunRec_ScreenCombinationRows(id, context);
    if (rows.Parameter1.empty()) return rows.Codes;
    return FunVar_ComplementList(-1, rows.Codes, kCaller, "", 0, "");
}

std::string ScreenSavedCondition(const MainRow& main, const std::string& date) {
    if (main.face == "0") return ScreenCombination(main.id, date);
    if (main.face == "J") {
        // A combined event only says whether its events occurred to the stocks of a strategy group.
        foundation::Sub_Log("組合事件不能單獨篩選：" + main.id, foundation::Context().LogDir, 1);
        throw ScreeningFailure(kCombinedEventAlone);
    }
    Screening().ScreenCodeList = catalogue::SampleMembers().GroupSampleSelection;
    // A single event screened on its own follows no event stock: its rows are screened as a field
    // condition of the starting selection.
    ScreeningRequest request = MemberRequest(main.id, main.face == "8" ? "1" : main.face, "", "", date);
    request.Str_PeriodContext = catalogue::FunStr_TableDefPeriodId("M002");
    return FunStr_篩選股票(request);
}

// The faces whose items an inline condition may carry.
bool IsItemFace(const std::string& face) {
    static const char* const kFaces[] = {"1", "2", "3", "4", "8", "F", "5", "6", "7", "E", "I"};
    return std::any_of(std::begin(kFaces), std::end(kFaces), [&](const char* known) { return face == known; });
}

}  // namespace

std::string FunStr_SavedFilterResultSql(const std::string& codes, bool with_names) {
    return std::string("select 股票代號 ") + (with_names ? ",股票名稱 " : "") + " FROM " +
           catalogue::Views().View_A058 + " where 股票代號 in (" + codes + ") order by 股票代號";
}

std::string FunStr_SavedFilterSQL(const std::string& aspect, const std::string& name, const std::string& date,
                                  bool with_names) {
    MainRow main;
    if (const std::string error = FunStr_FindMainRow(aspect, name, Lookup::VisibleOnly, main); !error.empty())
        return error;
    if (!IsEightDigitDate(date)) {
        foundation::Sub_Log("篩選日期不是八位數字：" + date, foundation::Context().LogDir, 1);
        return FunStr_SavedFilterResultSql("''", with_names);
    }
    StartFromListedStocks(main.hints);
    std::string result;
    try {
        result = ScreenSavedCondition(main, date);
    } catch (const ScreeningFailure& failure) {
        return failure.description;
    }
    return FunStr_SavedFilterResultSql(result.empty() ? "''" : result, with_names);
}

std::string FunStr_SavedConditionCodes(const std::string& id, const std::string& date) {
    MainRow main;
    if (const std::string error = FunStr_FindMainRow("", id, Lookup::AnyCondition, main); !error.empty())
        RaiseScreeningFailure("條件 " + id, error);
    StartFromListedStocks(main.hints);
    const std::string codes = ScreenSavedCondition(main, date);
    return codes.empty() ? "''" : codes;
}

std::string FunStr_SavedFilterCommand(const std::string& command, bool with_names) {
    const auto parts = vb::Split(command, "/");
    const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    return FunStr_SavedFilterSQL(FunStr_AspectCode(part(0)), part(1), part(2), with_names);
}

std::string FunStr_SavedFilterSQLForDate(const std::string& command, const std::string& date, bool with_names,
                                         const std::string& stocks) {
    const auto parts = vb::Split(command, "^;^");
    LoadListedStocksAsSample();
    auto& samples = catalogue::SampleMembers();
    if (!stocks.empty()) samples.GroupSampleSelection = stocks;
    const std::string face = parts.empty() ? std::string() : parts[0];
    const FaceBuilders& builders = InstalledFaceBuilders();
    if (!IsItemFace(face) || !IsEightDigitDate(date) || !builders.variable_items) {
        foundation::Sub_Log("篩選項目無法解析：" + face + " " + date, foundation::Context().LogDir, 1);
        return FunStr_SavedFilterResultSql("''", with_names);
    }
    Screening().ScreenCodeList = samples.GroupSampleSelection;
    ScreeningRequest request = MemberRequest("", face, "", "", date);
    VariableItemsCall call;
    call.Items = parts;
    call.Face = face;
    call.Request = &request;
    std::string result;
    try {
        result = builders.variable_items(call);
    } catch (const ScreeningFailure& failure) {
        // Inline items have no failure text of their own: a query that failed (already logged) selects
        // nothing, while a text the builders answered is passed on.
        if (failure.description != kScreeningQueryFailed) return failure.description;
    }
    return FunStr_SavedFilterResultSql(result.empty() ? "''" : result, with_names);
}

}  // namespace qv::screening
