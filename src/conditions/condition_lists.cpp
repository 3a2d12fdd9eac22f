/*
 * Assembles SELECT texts over saved conditions and, for the id check, runs them. The list builder
 * joins the main table to the header table, adds the visibility and sample fragments and ends with
 * an ORDER BY. The code source reuses that list as a derived table by exchanging its select list,
 * so the two texts must stay compatible. The id check uses the sample fragment and a scope test
 * instead of the full visibility filter. Its queries go through the shared query runner, whose
 * QueryOk tells a failed query from an empty result.
 */
#include "conditions/condition_lists.h"

#include <optional>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/record_reader.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_visibility.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"

namespace qv::conditions {
namespace {

using foundation::QueryRunner;

// Each label is exactly five characters long, so text after it is ignored. An empty or unknown
// choice falls to the last line. In the two orders that use colour, ISNULL turns a missing colour
// into 999999999, which puts those rows after the ones with a smaller colour number, and treats a
// missing bold flag as 0.
std::string OrderBy(const std::string& order) {
    const std::string choice = vb::Left(order, 5);
    if (choice == "按筆劃排序") return " ORDER BY 條件名稱";
    if (choice == "按時間排序") return " ORDER BY 條件更新時間 desc";
    // By number: the id is read from sysclece, the header table of the join.
    if (choice == "按編號排序") return " ORDER BY 權限,ISNULL(文字顏色, 999999999),ISNULL(粗體,0),sysclece.條件編號";
    return " ORDER BY 權限,ISNULL(文字顏色, 999999999),ISNULL(粗體,0),條件名稱";
}

// The face letter whose saved conditions are the codes of an index-compilation table, or none.
const char* IndexCompilationFace(const std::string& code) {
    if (code == "B021") return "H";
    if (code == "B022") return "O";
    if (code == "B050") return "B";
    return nullptr;
}

// True when `sql` runs and gives a row; nothing when the query fails.
std::optional<bool> HasRow(const std::string& sql, std::string_view tag) {
    // Three outcomes matter here: a failed query must not look like "no row", or the id check
    // would go on to its fallback.
    auto recordset = foundation::FunRs_Execute(sql, tag);
    if (!QueryRunner().QueryOk) return std::nullopt;
    const bool found = recordset && recordset->State() == ado::adStateOpen && !recordset->Eof();
    foundation::Sub_CloseRecordset(recordset);
    return found;
}

}  // namespace

std::string FunStr_ConditionListSql(const std::string& main_table, const std::string& faces,
                                    const std::string& concept_table, const std::string& header_table,
                                    const std::string& scopes, const std::string& sample, const std::string& order) {
    const std::string& t = main_table;
    const std::string& h = header_table;
    const std::string visible = FunStr_ConditionVisibilityFilter(scopes);
    std::string sql;
    // N is compared bare, while other faces arrive already quoted for the IN list. The outer join
    // keeps conditions that have no row in the concept table. The sample restriction belongs to
    // the other branch and is not applied here.
    if (faces == "N") {
        sql = " SELECT * FROM " + t + " INNER JOIN " + h + " ON " + t + ".條件編號 = " + h +
              ".條件編號 LEFT OUTER JOIN  " + concept_table + " ON " + t + ".條件編號 =  " + concept_table +
              ".編號 WHERE " + t + ".哪一面 in ('N')  and (" + visible + ") ";
    } else {
        // Unlike N, face 9 uses an inner join, so a condition without a concept row drops out of
        // the list.
        if (faces == "9")
            sql = " SELECT * FROM " + t + " INNER JOIN " + concept_table + " ON " + t + ".條件編號 = " + concept_table +
                  ".概念編號 INNER JOIN " + h + " ON " + t + ".條件編號 = " + h + ".條件編號 WHERE (" + t +
                  ".哪一面='9') and (" + visible + ") ";
        else
            sql = " SELECT * FROM " + t + " INNER JOIN " + h + " ON " + t + ".條件編號 = " + h + ".條件編號  WHERE " +
                  t + ".哪一面 in (" + faces + ")  and (" + visible + ") ";
        // "NULL" is a literal word meaning no restriction. An empty sample is different: it still
        // adds a filter, the one that also accepts rows without a sample table.
        if (sample != "NULL") sql += FunStr_SampleTableFilter(sample);
    }
    return sql + OrderBy(order);
}

void FunStr_ConditionCodeList(const std::string& code, std::string& source, std::string& table) {
    if (const char* face = IndexCompilationFace(code)) {
        const std::string& main_table = catalogue::Views().View_A036;
        // The face is quoted here because the builder puts it into an IN list as it stands. The
        // empty order selects the default one, by scope, colour, bold and name.
        const std::string list =
            FunStr_ConditionListSql(main_table, std::string("'") + face + "'", "", "sysclece", kAllScopes, "NULL", "");
        // The list ends in ORDER BY, which SQL Server accepts in a derived table only together
        // with TOP, hence TOP 100 PERCENT. Naming two columns also avoids the duplicate column
        // names that a star over the join would give.
        source =
            "(" +
            vb::Replace(list, "*", " TOP 100 PERCENT " + main_table + ".條件編號 as 代號,sysclece.條件名稱 as 名稱") +
            ")";
        table = "[指數彙編代號表]";
        return;
    }
    // B048 skips the all-codes lookup and uses its own view; any other code does so only when the
    // lookup gives nothing.
    std::string listed = code;
    if (code != "B048") {
        const std::string all_codes = catalogue::FunStr_TableDefAllCodes(code);
        if (!all_codes.empty()) listed = all_codes;
    }
    table = catalogue::FunStr_TableDefViewName(listed);
}

std::string GFunStr_ValidConditionId(const std::string& id, const std::string& faces, const std::string& sample,
                                     std::int16_t fallback) {
    const std::string& main_table = catalogue::Views().View_A036;
    // The fragment starts with its own "and", so it can follow a WHERE test directly in both
    // queries below.
    const std::string in_sample = FunStr_SampleTableFilter(sample);
    const std::optional<bool> exists = HasRow(
        "select 條件編號 from " + main_table + " where 條件編號='" + foundation::SqlTextValue(id) + "'" + in_sample,
        "錯誤'37'：");
    // A failed check ends here without trying the fallback; only a definite "not found" may go on.
    if (!exists) return {};
    if (*exists) return id;
    // The flag follows the VB convention in which True is -1, so a value of 1 does not enable the
    // fallback.
    if (fallback != -1) return {};
    // TOP 1 with the order by name makes the choice the first by name. Rows are limited by scope
    // and owner only; the columns that show or hide a condition per computer are not tested.
    auto first = foundation::FunRs_Execute(
        " SELECT top 1 " + main_table + ".* FROM " + main_table + " INNER JOIN sysclece ON " + main_table +
            ".條件編號 = sysclece.條件編號 WHERE (" + main_table + ".哪一面 in (" + faces + ")) " + in_sample +
            " and ( " + ScopeOwnerTest(" or  ") + ") order by sysclece.條件名稱 ",
        "錯誤'38'：");
    if (!QueryRunner().QueryOk || !first || first->State() != ado::adStateOpen || first->Eof()) {
        foundation::Sub_CloseRecordset(first);
        return {};
    }
    const std::string found = vb::Trim(catalogue::TextValue(first->Fields("條件編號").Value()));
    foundation::Sub_CloseRecordset(first);
    return found;
}

}  // namespace qv::conditions
