// Value, text, two-field and aggregate comparisons (see value_comparison.h).
#include "screening/value_comparison.h"

#include <array>

#include "catalogue/code_list_query.h"
#include "catalogue/sample_members.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ado/connection.h"
#include "platform/vb/text.h"
#include "screening/field_settings.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"

namespace qv::screening {
namespace {

// Only this exact text means "no second field"; a caller with one field must pass it, as another
// value, the empty text included, selects the two-field tests.
constexpr const char* kNoSecondField = "- - 不選擇 - -";

bool IsSign(const std::string& op) {
    return op == ">" || op == "=" || op == "<" || op == ">=" || op == "<=";
}

// The threshold of a two-field sign: the value, or its negation for "<" and "<=".
std::string Threshold(const std::string& op, const std::string& value) {
    // The compare value is entered as a size. For "<" with value 5 the test is field1 - field2 <
    // -5, so 90 against 100 passes (-10) and 97 against 100 does not (-3).
    return op == "<" || op == "<=" ? FunStr_NegatedNumber(value) : FunStr_CheckedNumber(value);
}

// The codes `sql` lists, read from the rows alone: what the connection kept of the same reading serves while
// they stay (ado::KeptReading).
std::string KeptCodes(const std::string& sql) {
    // Must live until the codes are read, so it is held in a local instead of a temporary.
    const ado::KeptReading keep(foundation::QueryRunner().Conn);
    return catalogue::GFunStr_取得符合條件的股票(sql, "", "");
}

// The periods a window query finds, as a quoted list ("''" when none); a failed query is a refusal.
std::string WindowPeriods(const std::string& sql) {
    // Reset first, so that a failure left by an earlier query is not taken for one of this query.
    foundation::QueryRunner().QueryOk = true;
    const std::string periods = KeptCodes(sql);
    if (!foundation::QueryRunner().QueryOk) {
        throw FieldConditionRefusal(kScreeningQueryFailed, "期間查詢失敗：" + sql);
    }
    // The result goes inside "in (...)", where an empty pair of brackets would be a syntax error.
    return periods.empty() ? "''" : periods;
}

// <Periods> of the statement: a sub-select for a single event, else the periods found or listed.
std::string Periods(const FieldConditionArgs& args, const FieldFrame& frame) {
    const std::string& view = frame.View;
    const std::string column = view + ".[" + frame.PeriodColumn + "]";
    // TOP takes the newest periods only together with the GROUP BY, which leaves one row per
    // period, and the descending order added below.
    const std::string top = " SELECT TOP " + std::to_string(args.Int_期間數目) + "  " + column + " From " + view;
    const std::string not_after = frame.PeriodColumn + "<='" + foundation::SqlTextValue(frame.EffectiveDate) + "'";
    const std::string event_code = "股票代號='" + foundation::SqlTextValue(args.Str_事件提示所選代號) + "'";
    const bool event = args.Str_哪一面 == "8";
    // Kind "1" is the latest periods up to the effective date; with a count of 3 the three newest
    // are read.
    if (args.Str_期間種類 == "1") {
        const std::string sql = top + "   where " + (event ? event_code + " and " : std::string()) + not_after +
                                "  GROUP BY  " + column + " ORDER BY  " + column + " DESC  ";
        return event ? sql : WindowPeriods(sql);
    }
    if (args.Str_期間種類 == "2") {
        // One more than the text says, because the newest period is itself number 0. A text of "3"
        // takes the four newest periods, and their minimum is the one three periods back; with a
        // shorter history it is the oldest there is.
        const std::string back = std::to_string(FunLng_CheckedCount(args.Str_期間) + 1);
        const std::string inner = "select min([幾天前日期].[" + frame.PeriodColumn + "]) from (select top " + back +
                                  "  " + column + "  from " + view + "    where " +
                                  (event ? " " + event_code + " and " : std::string()) + not_after + "  GROUP BY  " +
                                  column + " order by " + column + "  desc)[幾天前日期] ";
        // A single event looks at exactly that one period, while other faces read a window of
        // periods that ends there.
        const std::string sql = top + " WHERE " +
                                (event ? event_code + " and (" + column + " = ( " : "(" + column + " <= ( ") + inner +
                                ")) GROUP BY " + column + " ORDER BY " + column + " DESC ";
        return event ? sql : WindowPeriods(sql);
    }
    // Kinds other than "1" and "2" carry the periods themselves as a list, so no query is needed.
    return FunStr_QuotedPeriodList(args.Str_期間);
}

// The row test of step "row" without a second field.
std::string SingleFieldTest(const std::string& op, const std::string& field, const std::string& value) {
    const std::string lead = " WHERE [日期下的股票].[" + field + "] ";
    if (IsSign(op)) return lead + op + FunStr_CheckedNumber(value);
    const std::string text = foundation::SqlTextValue(value);
    if (op == "等於文字") return lead + "='" + text + "'";
    if (op == "包含文字") return lead + "like '%" + text + "%'";
    if (op == "不包含文字") return lead + "not like '%" + text + "%'";
    if (op == "開頭以文字") return lead + "like '" + text + "%'";
    if (op == "不開始於文字") return lead + "not like '" + text + "%'";
    if (op == "結束以文字") return lead + "like '%" + text + "'";
    if (op == "不結束於文字") return lead + "not like '%" + text + "'";
    // Without a second field this operator has nothing to compare with and tests for a blank value
    // instead, with null counted as blank.
    if (op == "等於欄位")
        return " WHERE ([日期下的股票].[" + field + "] ='' or [日期下的股票].[" + field + "] is null) ";
    if (op == "等於空值") return lead + "is null ";
    // The fallback for whatever was not matched above. An operator added to
    // FunBool_IsValueComparison needs its own branch here, or it is evaluated as "is not null".
    return lead + "is not null ";  // 不等於空值
}

// The row test with a second field; empty when the operator and unit give none.
std::string TwoFieldTest(const std::string& op, const std::string& unit, const std::string& field1,
                         const std::string& field2, const std::string& value) {
    const std::string one = "(cast([日期下的股票].[" + field1 + "] as real))";
    const std::string two = "(cast([日期下的股票].[" + field2 + "] as real))";
    if (op == "等於欄位") return " WHERE [日期下的股票].[" + field1 + "]=[日期下的股票].[" + field2 + "] ";
    // Text operators have no two-field form. The empty result tells the caller that no WHERE
    // clause has been opened.
    if (!IsSign(op)) return {};
    if (unit == "絕對值") return " WHERE " + one + "-" + two + op + Threshold(op, value);
    if (unit != "百分比") return {};
    const std::string lead = op == "<" || op == "<=" ? " " : "  ";
    const std::string sign = op == ">" ? " >" : op;
    // The change is measured against the size of field2: 110 against 100 gives 10, and -90 against
    // -100 also gives 10 thanks to abs(). A zero field2 gives NULL, which fails the comparison and
    // drops the row instead of dividing by zero.
    return lead + "WHERE CASE WHEN " + two + "<>0 THEN ((((cast([日期下的股票].[" + field1 +
           "] as real))-(cast([日期下的股票].[" + field2 + "] as real)))*100)/abs(cast([日期下的股票].[" + field2 +
           "] as real))) ELSE NULL END" + sign + Threshold(op, value);
}

// The aggregate test of a sum ("2") or average ("3"); empty when the operator and unit give none.
std::string AggregateTest(const FieldConditionArgs& args, bool two_fields, const std::string& value) {
    const std::string& op = args.Str_比較方式;
    const std::string agg = args.Str_期間計算方式 == "2" ? "sum" : "avg";
    const std::string field1 = foundation::SqlBracketName(args.Str_欄位名稱一);
    if (!two_fields) {
        if (!IsSign(op)) {
            // With one field a text operator is refused outright, whereas the two-field case below
            // answers with an empty test.
            throw FieldConditionRefusal(kFieldSettingError, "加總或平均不能比較文字：" + op);
        }
        if (agg == "sum") return "sum([條件下的股票].[" + field1 + "]) " + op + FunStr_CheckedNumber(value);
        // The cast keeps the fraction; SQL Server averages an integer column to a whole number, so
        // 1 and 2 would give 1 instead of 1.5.
        return "avg(cast([條件下的股票].[" + field1 + "] as real)) " + op + FunStr_CheckedNumber(value);
    }
    if (!IsSign(op)) return {};
    const std::string field2 = foundation::SqlBracketName(args.Str_欄位名稱二);
    const std::string one = agg + "(cast([條件下的股票].[" + field1 + "] as real))";
    const std::string two = agg + "(cast([條件下的股票].[" + field2 + "] as real))";
    if (args.Str_比較單位 == "絕對值") return one + "-" + two + op + Threshold(op, value);
    // As in TwoFieldTest, a unit other than the two known ones gives no test.
    if (args.Str_比較單位 != "百分比") return {};
    return "CASE WHEN " + two + "<>0 THEN (((" + one + "-" + two + ")*100)/abs(" + two + ")) ELSE NULL END" + op +
           Threshold(op, value);
}

}  // namespace

// Decides which operators belong to this module; the texts must match the branches of the test
// builders character for character.
bool FunBool_IsValueComparison(const std::string& op) {
    static const std::array<const char*, 15> operators = {
        ">",        "=",          "<",          ">=",           "<=",         "等於文字",
        "包含文字", "不包含文字", "開頭以文字", "不開始於文字", "結束以文字", "不結束於文字",
        "等於欄位", "等於空值",   "不等於空值"};
    for (const char* known : operators) {
        if (op == known) return true;
    }
    return false;
}

// Nests two selects: [日期下的股票] holds the rows of the wanted periods, [條件下的股票] those that pass the
// row test, and the outer select groups them by code. CandidateCodeList must be set beforehand.
// Building the text can itself run a period query, so a call may throw FieldConditionRefusal.
std::string FunStr_ValueComparisonSql(const FieldConditionArgs& args, const FieldFrame& frame) {
    const std::string& word = frame.CodeWord;
    const std::string& view = frame.View;
    const std::string field1 = foundation::SqlBracketName(args.Str_欄位名稱一);
    const bool two_fields = args.Str_欄位名稱二 != kNoSecondField;
    const std::string field2 = foundation::SqlBracketName(args.Str_欄位名稱二);
    const std::string& candidates = Screening().CandidateCodeList;
    const std::string& calculation = args.Str_期間計算方式;

    // Written in one text, part after part: the source alone may run to many kilobytes.
    std::string sql;
    sql.reserve(frame.SourceSql.size() + 1024);
    sql.append("SELECT [條件下的股票].")
        .append(word)
        .append(", COUNT(*) AS 資料筆數 FROM (SELECT [日期下的股票].[")
        .append(field1)
        .append("], [日期下的股票].")
        .append(word)
        .append(" ");
    if (two_fields) sql.append(", [日期下的股票].[").append(field2).append("] ");
    sql.append(" FROM (select  ").append(view).append(".[").append(field1).append("], ");
    sql.append(view).append(".[").append(word).append("] ");
    if (two_fields) sql.append(", ").append(view).append(".[").append(field2).append("] ");
    sql.append(" from ").append(frame.SourceSql).append(" ").append(view);
    // Face "F" reads its source without a period filter.
    if (args.Str_哪一面 != "F") {
        const std::string periods = Periods(args, frame);
        sql.append(" where ").append(view).append(".[").append(frame.PeriodColumn).append("] in (");
        sql.append(periods).append(")   ");
    }
    sql.append(" ) [日期下的股票] ");

    // Tests single rows before grouping, so one passing period is enough: if 1 of 3 periods
    // passes, the code is listed with 資料筆數 1.
    if (calculation == "0" || calculation == "1" || calculation.empty()) {
        const std::string test =
            two_fields ? TwoFieldTest(args.Str_比較方式, args.Str_比較單位, field1, field2, frame.CompareValue)
                       : SingleFieldTest(args.Str_比較方式, field1, frame.CompareValue);
        sql += test;
        // Without a test of its own the candidate restriction opens the WHERE clause itself.
        if (!candidates.empty()) {
            sql += std::string(test.empty() ? " WHERE " : " and  ") + "    [日期下的股票].[" + word + "] in (" +
                   candidates + ")";
        }
    }
    sql += " ) [條件下的股票] ";
    // With no narrower list to keep to, the join limits the result to codes of the code table. A
    // single event or a request with a category source goes without it.
    if (args.Str_哪一面 != "8" && args.Str_CategorySource.empty() &&
        (candidates.empty() || candidates == catalogue::SampleMembers().GroupSampleSource)) {
        sql += " INNER JOIN " + frame.JoinSource + " " + frame.CodeTable + " ON " + frame.CodeTable + "." + word +
               "=[條件下的股票]." + word + " ";
    }
    sql += " GROUP BY  [條件下的股票]." + word;

    // Sums and averages exist only after grouping, so their test goes into HAVING, and the
    // candidate restriction with it.
    if (calculation == "2" || calculation == "3") {
        std::string having = AggregateTest(args, two_fields, frame.CompareValue);
        if (!candidates.empty()) {
            having +=
                (having.empty() ? "" : " and ") + std::string("[條件下的股票].[") + word + "] in (" + candidates + ")";
        }
        // Test and restriction can both be missing; the keyword is then left out, since a bare
        // HAVING is not valid SQL.
        if (!having.empty()) sql += " HAVING " + having;
    }
    return sql + " ORDER BY [條件下的股票]." + word;
}

}  // namespace qv::screening
