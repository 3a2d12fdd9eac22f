// The bull/bear evaluation table (see evaluation_table.h).
#include "screening/evaluation_table.h"

#include <set>
#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/group_sample.h"
#include "catalogue/record_reader.h"
#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_content.h"
#include "conditions/condition_lists.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/scratch_tables.h"
#include "foundation/sql_text.h"
#include "foundation/ui_helpers.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/code_tables.h"
#include "screening/content_columns.h"
#include "screening/list_algebra.h"
#include "screening/ranking_frame.h"
#include "screening/screen_one_condition.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/screening_service.h"
#include "windows/progress_window.h"

namespace qv::screening {
namespace {

using foundation::SqlTextValue;

// Where the evaluation reads codes and names, and the table its combined items join their lists on.
struct EvaluationCodes {
    std::string Code;
    std::string Name;
    // Text put between From and Table in the statements. It is empty without a sample table, where
    // Table names the view directly.
    std::string Source;
    // Also used as the qualifier in front of column names, so it must be valid as a table name or
    // alias after Source.
    std::string Table;
    // Equal to Table when a sample table is given; otherwise it comes from the group sample
    // selection.
    std::string CombineTable;
};

EvaluationCodes FunRec_EvaluationCodes(const std::string& sample_table) {
    EvaluationCodes codes;
    if (sample_table.empty()) {
        codes = {"股票代號", "股票名稱", "", catalogue::Views().View_B001,
                 FunStr_CodeTable(catalogue::SampleMembers().GroupSampleSelection)};
        return codes;
    }
    codes.Code = catalogue::FunStr_CodeColumn(sample_table);
    codes.Name = "名稱";
    // Source and Table are filled in by this call through its reference arguments.
    conditions::FunStr_ConditionCodeList(sample_table, codes.Source, codes.Table);
    codes.CombineTable = codes.Table;
    return codes;
}

// What the items of the evaluation are screened with.
struct ItemContext {
    std::string Date;
    std::string Running;
    std::string PeriodUnit;
    std::string ViewText;
    std::string SampleTable;
    // Not owned. It points at the codes held by FunStr_EvaluationSql for the length of the call
    // and must be set before a combined item is screened.
    const EvaluationCodes* Codes = nullptr;
};

ScreeningRequest ItemRequest(const std::string& id, const std::string& face, const ItemContext& context) {
    ScreeningRequest request;
    request.Str_條件編號 = id;
    request.Str_哪一面 = face;
    request.Str_Date = context.Date;
    request.Str_PeriodContext = context.PeriodUnit;
    request.Str_BuilderArg4 = context.ViewText;
    return request;
}

// A combined item: its rows screened from the running list and joined, complemented when its id or its
// first row's 參數一 asks for it. A combination without rows gives the empty list.
std::string CombinedItemCodes(std::string id, const ItemContext& context) {
    // The id is a by-value parameter because this call may alter it, and the id left afterwards is
    // the one whose content is loaded.
    bool complement = FunBool_TakeComplementMark(id);
    ado::RecordsetPtr rows = conditions::GFunRs_LoadConditionContent("0", id, "");
    if (!rows) RaiseScreeningFailure("多空評鑑組合項目 " + id + " 的內容");
    std::string combined;
    if (!rows->Eof()) {
        // Read before the loop, so the first row alone decides. It sets the same flag as the mark
        // in the id, so having both still gives one complement and they do not cancel out.
        if (!vb::Trim(FunStr_ColumnText(*rows, "參數一")).empty()) complement = true;
        for (std::int16_t k = 0; !rows->Eof(); rows->MoveNext()) {
            ui::Yield();
            ScreeningLists& lists = Screening();
            // The screening reads its starting codes from this shared list, so it is set afresh
            // for each row and again for every later member. Without that a member could start
            // from what an earlier one left behind.
            lists.ScreenCodeList = context.Running;
            const auto members = vb::Split(FunStr_ColumnText(*rows, "內容編號"), "|");
            const auto faces = vb::Split(FunStr_ColumnText(*rows, "內容哪一面"), "|");
            const std::string rule = vb::Trim(FunStr_ColumnText(*rows, "組合規則"));
            std::string row_list;
            for (std::size_t j = 0; j < members.size(); ++j) {
                ui::Yield();
                if (j > 0) lists.ScreenCodeList = context.Running;
                // The row still reaches the joining step below, with an empty row list.
                if (rule != "1" && rule != "2") continue;
                ScreeningRequest request =
                    ItemRequest(members[j], j < faces.size() ? faces[j] : std::string(), context);
                // The list so far travels in the request and the joined list comes back, with j
                // telling which member is the first. Under rule "1" the members of a row are
                // joined by AND, under rule "2" by OR.
                request.Str_RunningList = row_list;
                request.Str_JoinWord = rule == "1" ? "而且" : "或者";
                row_list = FunStr_ScreenOneCondition(static_cast<std::int16_t>(j), request);
            }
            const EvaluationCodes& codes = *context.Codes;
            // Rows are joined the opposite way to their members, with k = 0 marking the first row,
            // which has no earlier list to join with.
            combined =
                FunStr_CombineTwoLists(rule, k, row_list, combined, codes.Code, codes.Source, codes.CombineTable);
            // The rows of rule "2" are joined by AND, so nothing later can bring codes back. The
            // break still passes through the closing of the recordset below.
            if (rule == "2" && combined.empty()) break;
            ++k;
        }
    }
    foundation::Sub_CloseRecordset(rows);
    if (!complement) return combined;
    // The complement is taken once, over the joined result of all rows, and an empty result is
    // complemented as well.
    return FunVar_ComplementList(-1, combined, "", context.SampleTable, 0, "");
}

std::string ItemCodes(const std::string& id, const std::string& face, const ItemContext& context) {
    if (face == "0") return CombinedItemCodes(id, context);
    // The service starts from the shared list, so each item is given the full running list and
    // does not depend on the items before it.
    Screening().ScreenCodeList = context.Running;
    ScreeningRequest request = ItemRequest(id, face, context);
    return FunStr_篩選股票(request);
}

// The codes of the running list that do not occur in `met`.
std::string NotMetCodes(const std::string& running, const std::string& met) {
    // Codes are compared as they are written in the lists, quotes included, and keep their order.
    // With 'A','B','C' running and 'B' met, the result is 'A','C'. When nothing was met, the whole
    // running list is returned.
    std::string not_met;
    for (const std::string& code : vb::Split(running, ",")) {
        if (vb::InStr(met, code, vb::CompareMode::Text) != 0) continue;
        not_met += (not_met.empty() ? "" : ",") + code;
    }
    return not_met;
}

// The item's column: "★" for the codes that met it, a blank for the others of the running list.
std::string ItemSql(const std::string& column, const std::string& met, const std::string& running,
                    const EvaluationCodes& codes) {
    // A list equal to this text covers the whole sample, so the statements below leave out the IN
    // filter for it.
    const std::string& whole = catalogue::SampleMembers().GroupSampleSource;
    const std::string& cc = codes.Code;
    const std::string from = " From " + codes.Source + " " + codes.Table;
    const std::string marked = " SELECT " + cc + ",'★' AS " + column + from;
    const std::string blank = " SELECT " + cc + ",' ' AS " + column + from;
    // A running list holding this text is a sub-query and cannot be split into codes. The codes
    // that did not meet the item are therefore described with NOT IN instead of being listed.
    if (vb::InStr(running, "代號", vb::CompareMode::Text) != 0) {
        std::string sql;
        if (!met.empty()) {
            sql = marked;
            if (met != whole) sql += " WHERE " + cc + " IN (" + met + ") Union all ";
        }
        // This mirrors the test above: the blank half is left out exactly when the whole sample
        // met the item, and then no Union all was added either.
        if (met.empty() || met != whole) {
            // The condition on a non-empty code also gives the optional filters below a WHERE to
            // attach their "and" to.
            sql += blank + " WHERE " + cc + "<>''";
            if (running != whole) sql += " and " + cc + " IN (" + running + ")";
            if (!met.empty()) sql += " and " + cc + " NOT IN (" + met + ")";
        }
        return sql;
    }
    const std::string not_met = NotMetCodes(running, met);
    // With nothing met there is no starred half, and not_met holds the codes of the running list.
    if (met.empty()) return blank + (not_met != whole ? " WHERE " + cc + " IN (" + not_met + ")" : "");
    std::string sql = marked;
    if (met == whole) return sql;
    sql += " WHERE " + cc + " IN (" + met + ")  ";
    // When every running code met the item the second half is dropped, since an empty IN () is not
    // valid SQL.
    if (!not_met.empty()) {
        sql += " Union all" + blank;
        if (not_met != whole) sql += " WHERE " + cc + " IN (" + not_met + ")";
    }
    return sql;
}

// The item's column name: its own name, with a number after it when an earlier item took that name.
std::string UniqueName(const std::string& name, std::set<std::string>& taken) {
    // Three items named X become X, X2 and X3. A suffixed name that is already in use is skipped
    // too, so the columns of the final statement stay distinct.
    std::string unique = name;
    for (int suffix = 2; taken.count(unique); ++suffix) unique = name + std::to_string(suffix);
    taken.insert(unique);
    return unique;
}

ado::RecordsetPtr RunItemQuery(const std::string& sql, const char* tag) {
    // The flag is shared by all queries, so it is raised first; otherwise an earlier failure would
    // be taken for one of this query.
    foundation::QueryRunner().QueryOk = true;
    ado::RecordsetPtr rows = foundation::FunRs_Execute(sql, tag);
    if (!foundation::QueryRunner().QueryOk || !rows) RaiseScreeningFailure("多空評鑑項目：" + sql);
    return rows;
}

}  // namespace

std::string FunStr_SaveEvaluationTemp(const std::string& item_sql, std::int16_t n) {
    const std::string name = foundation::EvaluationScratchTableName(n);
    // SELECT INTO creates its target and fails if the table exists, so a table left by an earlier
    // evaluation is dropped in the same batch.
    const std::string sql = " if exists(SELECT * FROM sysobjects WHERE (name='" + SqlTextValue(name) +
                            "')) drop table " + FunStr_Bracketed(name) + "  SELECT * Into " + FunStr_Bracketed(name) +
                            " FROM (" + item_sql + ") [" + std::to_string(n) + "]";
    foundation::QueryRunner().QueryOk = true;
    ado::RecordsetPtr done = foundation::FunRs_Execute(sql, "錯誤'452'：");
    // Closed before the flag is tested, so that the exception does not leave the recordset open.
    foundation::Sub_CloseRecordset(done);
    if (!foundation::QueryRunner().QueryOk) RaiseScreeningFailure("多空評鑑暫存表：" + name);
    return name;
}

std::string FunStr_EvaluationSql(const std::string& date, std::string& evaluation_id, const std::string& running,
                                 const std::string& sample_table, const std::string& period_unit,
                                 const std::string& view_text) {
    try {
        // This runs first because the code table and the whole-sample comparisons further down
        // read the shared group sample. Its run-time error is turned into a ScreeningFailure,
        // which is what callers expect.
        catalogue::GSub_定義群組樣本變數(sample_table);
    } catch (const vb::Error& error) {
        RaiseScreeningFailure("多空評鑑樣本：" + error.description);
    }
    evaluation_id = conditions::GFunStr_ValidConditionId(evaluation_id, "'D'", sample_table, -1);
    const EvaluationCodes codes = FunRec_EvaluationCodes(sample_table);
    const std::string& a = catalogue::Views().View_A054;
    const auto& context = foundation::Context();
    // The second join condition lets an item stored as "NOT " plus an id find the name of the
    // condition it negates. Although the join is outer, the permission tests drop items without a
    // matching condition, because their columns are null. System conditions pass for everyone, the
    // others just for the matching administrator or computer name.
    const std::string filter =
        " From " + a + " left outer JOIN sysclece on " + a + ".條件編號=sysclece.條件編號 or " + a +
        ".條件編號='NOT '+sysclece.條件編號 WHERE (" + a + ".評鑑編號='" + SqlTextValue(evaluation_id) +
        "') and (sysclece.權限='\\系統的' OR (sysclece.權限='\\管理者' and sysclece.使用者名稱='" +
        SqlTextValue(context.AdminName) + "') OR (sysclece.權限='\\使用者' and sysclece.使用者名稱='" +
        SqlTextValue(context.ComputerName) + "')) ";

    const auto counted = FunVec_FirstColumn("SELECT count(" + a + ".評鑑編號)" + filter, "錯誤'324'：");
    if (counted.empty()) return {};
    ui::ProgressBar& bar = windows::Frm進度畫面::Default().PB1();
    bar.Value = 0;
    // The extra one keeps the maximum above zero even when no item is counted.
    bar.Max = static_cast<float>(vb::Val(counted.front()) + 1);

    ado::RecordsetPtr items =
        RunItemQuery("SELECT " + a + ".*,sysclece.條件名稱" + filter + "order by " + a + ".內容編號", "錯誤'325'：");
    if (items->Eof()) {
        foundation::Sub_CloseRecordset(items);
        return {};
    }
    ItemContext item_context{date, running, period_unit, view_text, sample_table, &codes};
    std::string columns;
    std::vector<std::string> met_terms;
    std::string joins;
    std::set<std::string> taken;
    // The number serves as the alias and as the scratch table number of the item. After the loop
    // it stands one above the item count, which is why the score divides by n - 1.
    std::int16_t n = 1;
    for (; !items->Eof(); items->MoveNext(), ++n) {
        const std::string name = UniqueName(vb::Trim(FunStr_ColumnText(*items, "條件名稱")), taken);
        const std::string id = vb::Trim(FunStr_ColumnText(*items, "條件編號"));
        const std::string face = vb::Trim(FunStr_ColumnText(*items, "條件哪一面"));
        const std::string met = ItemCodes(id, face, item_context);
        const std::string alias = "[" + std::to_string(n) + "]";
        const std::string column = FunStr_Bracketed(name);
        columns += "," + alias + "." + column;
        // Trimming turns the blank of an unmet item into an empty text, so the joined marks hold
        // one star per item met and their length is the count.
        met_terms.push_back("ltrim(" + alias + "." + column + ")");
        // The result is stored at once, so the final statement joins finished tables and does not
        // repeat the screening.
        const std::string table = FunStr_SaveEvaluationTemp(ItemSql(column, met, running, codes), n);
        joins += " LEFT OUTER JOIN ( select * from " + FunStr_Bracketed(table) + ") " + alias + " ON " + codes.Table +
                 "." + codes.Code + "=" + alias + "." + codes.Code;
        foundation::Sub_StepProgressBar(bar);
    }
    foundation::Sub_CloseRecordset(items);

    const std::string marks = vb::Join(met_terms, "+");
    const std::string& cc = codes.Code;
    const std::string& ct = codes.Table;
    // SQL Server accepts ORDER BY inside a derived table only together with TOP, and the filter
    // statement wraps this one as such. The cast avoids whole-number division: with three items
    // and two stars the score is 10 / 3 * 2, rounded to 6.67.
    std::string sql = "select top 100 percent " + ct + "." + cc + "," + ct + "." + codes.Name + ",len(" + marks +
                      ") as 符合數量,round((cast(10 as real)/" + std::to_string(n - 1) + ")*len(" + marks +
                      "),2) as 評分 " + columns + " from ";
    // Both branches end just before the table name added in the return, which serves as the alias
    // of the sub-query or completes the plain source.
    if (running != catalogue::SampleMembers().GroupSampleSource)
        sql += " (select * from " + codes.Source + " " + ct + " where " + cc + " in (" + running + ")) ";
    else
        sql += codes.Source + " ";
    return sql + " " + ct + " " + joins + " ORDER BY 符合數量 DESC, " + ct + "." + cc;
}

}  // namespace qv::screening
