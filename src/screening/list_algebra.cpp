// The algebra of code lists (see list_algebra.h).
#include "screening/list_algebra.h"

#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "conditions/condition_lists.h"
#include "conditions/scratch_table_save.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/text.h"
#include "screening/code_tables.h"
#include "screening/screening_failure.h"

namespace qv::screening {
namespace {

// " <column> in (...) ": the list kept in the scratch table `suffix`, or written inline when the table
// cannot be written.
std::string MembershipClause(const std::string& select, const std::string& column, const std::string& list,
                             const std::string& suffix) {
    const std::string table = FunStr_ScratchTableName(suffix);
    if (conditions::FunBool_SaveQueryToTable(table, select + " " + column + " in (" + list + ") ", "取代", "錯誤''："))
        return " " + column + " in (select " + column + " from [" + table + "]) ";
    return " " + column + " in (" + list + ") ";
}

// Drops every occurrence of `item` and closes the gap it leaves.
void RemoveItem(std::string& list, const std::string& item) {
    list = vb::Replace(vb::Replace(list, item, ""), ",,", ",");
}

void TrimCommas(std::string& list) {
    if (list.starts_with(",")) list.erase(0, 1);
    if (list.ends_with(",")) list.pop_back();
}

}  // namespace

std::string FunStr_CombineTwoLists(const std::string& rule, std::int16_t position, const std::string& newer,
                                   const std::string& earlier, const std::string& column, const std::string& source,
                                   const std::string& table) {
    const bool both = rule == "2";
    if (position == 0) return newer;
    const std::string& whole = catalogue::SampleMembers().GroupSampleSource;
    if (newer.empty()) return both ? std::string() : earlier;
    if (newer == whole) return both ? earlier : newer;
    if (earlier.empty()) return both ? std::string() : newer;
    if (earlier == whole) return both ? newer : earlier;
    const std::string select = "select " + column + " from " + source + " " + table + " where ";
    const std::string first = MembershipClause(select, column, earlier, "篩選結果1");
    const std::string second = MembershipClause(select, column, newer, "篩選結果2");
    return FunStr_RunCodeListSql(select + first + (both ? " and " : " or ") + second + " order by " + column + " ",
                                 both ? "兩串列交集" : "兩串列聯集", "");
}

std::string FunVar_ComplementList(std::int16_t negate, const std::string& list, const std::string& /*ignored*/,
                                  const std::string& sample_table, std::int16_t convert, const std::string& date) {
    std::string column = "股票代號";
    std::string source;
    std::string table;
    if (sample_table.empty()) {
        table = catalogue::FunStr_TableDefViewName("A150");
        source = FunStr_CodeConversionSql(convert, date);
    } else {
        column = catalogue::FunStr_CodeColumn(sample_table);
        conditions::FunStr_ConditionCodeList(sample_table, source, table);
    }
    if (negate != -1) return list;
    const auto& samples = catalogue::SampleMembers();
    if (list == samples.GroupSampleSource) return {};
    std::string sql = "select " + column + " from " + source + " " + table + " where " + column + "<>'' ";
    if (!samples.GroupSampleSelection.empty() && samples.GroupSampleSelection != samples.GroupSampleSource)
        sql += " and " + column + " in (" + samples.GroupSampleSelection + ") ";
    if (!list.empty()) sql += " and " + column + " not in (" + list + ")";
    sql += " order by " + column;
    return FunStr_RunCodeListSql(sql, "串列補集", "");
}

void Sub_RemoveListItems(std::string& first_result, std::string& second_result, const std::string& first,
                         const std::string& second) {
    first_result = first;
    second_result = second;
    for (const std::string& item : vb::Split(first, ",")) {
        ui::Yield();
        if (vb::InStr(second, item, vb::CompareMode::Text) == 0) continue;
        RemoveItem(first_result, item);
        RemoveItem(second_result, item);
    }
    TrimCommas(first_result);
    TrimCommas(second_result);
}

bool FunBool_TakeComplementMark(std::string& id) {
    if (vb::InStr(id, "NOT", vb::CompareMode::Text) == 0) return false;
    id = vb::Trim(vb::Replace(id, "NOT", "", 1, -1, vb::CompareMode::Text));
    return true;
}

}  // namespace qv::screening
