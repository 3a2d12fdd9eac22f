// The algebra of code lists (see list_algebra.h).
#include "screening/list_algebra.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "conditions/condition_lists.h"
#include "conditions/scratch_table_save.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/ascii.h"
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

// Whether `item` is a quoted ASCII code: a quote, characters that are neither quotes nor commas nor
// beyond ASCII, a quote.
bool IsQuotedCode(std::string_view item) {
    if (item.size() < 2 || item.front() != '\'' || item.back() != '\'') return false;
    for (const char c : item.substr(1, item.size() - 2))
        if (c == '\'' || c == ',' || static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Whether `list` is quoted ASCII codes joined by single commas (or empty). In such a list a quoted code
// occurs exactly where an item equals it (without regard to case in Text compare): each quote opens or
// closes an item, and one that closes an item is followed by a comma or the end. As long as the codes
// taken out leave runs of commas between the others, that stays so.
bool IsCodeList(const std::string& list) {
    for (const std::string& item : vb::Split(list, ","))
        if (!IsQuotedCode(item)) return false;
    return true;
}

// A code list as its codes and the runs of commas before each of them and at its end, so that taking
// out a code costs the occurrences of that code, not a copy of the whole text.
class CodeList {
public:
    explicit CodeList(const std::string& list) {
        const std::vector<std::string> items = vb::Split(list, ",");
        const int count = static_cast<int>(items.size());
        codes_ = items;
        runs_.assign(static_cast<std::size_t>(count) + 1, 1);
        if (count > 0) runs_.front() = 0;
        runs_.back() = 0;
        next_.resize(static_cast<std::size_t>(count) + 2);
        previous_.resize(next_.size());
        for (int i = 0; i < count + 2; ++i) {
            next_[Index(i)] = i + 1;
            previous_[Index(i)] = i - 1;
        }
        // Slots 0 .. count-1 are the codes, count the end (its run is the trailing one), count+1 the start.
        next_[Index(count + 1)] = count > 0 ? 0 : count;
        previous_[0] = count + 1;
        for (int i = 0; i < count; ++i) places_[codes_[Index(i)]].push_back(i);
    }

    // Replace(list, code, "") and then Replace(list, ",,", ","): every exact occurrence goes, the commas
    // around it join, and every run of commas is halved (rounded up) as the left-to-right replacement of
    // ",," does.
    void Remove(const std::string& code) {
        if (const auto found = places_.find(code); found != places_.end()) {
            for (const int i : found->second) {
                const int after = next_[Index(i)];
                runs_[Index(after)] += runs_[Index(i)];
                next_[Index(previous_[Index(i)])] = after;
                previous_[Index(after)] = previous_[Index(i)];
                long_runs_.push_back(after);
            }
            places_.erase(found);
        }
        std::sort(long_runs_.begin(), long_runs_.end());
        long_runs_.erase(std::unique(long_runs_.begin(), long_runs_.end()), long_runs_.end());
        std::vector<int> still_long;
        for (const int i : long_runs_) {
            int& run = runs_[Index(i)];
            run = (run + 1) / 2;
            if (run > 1) still_long.push_back(i);
        }
        long_runs_ = std::move(still_long);
    }

    // The list as text with one comma taken off its start and one off its end (TrimCommas).
    std::string TrimmedText() const {
        const int end = static_cast<int>(codes_.size());
        const int first = next_[Index(end + 1)];
        std::vector<int> runs = runs_;
        const auto drop = [&](int i) {
            if (runs[Index(i)] > 0) --runs[Index(i)];
        };
        drop(first);
        drop(end);
        std::string text;
        for (int i = first; i != end; i = next_[Index(i)])
            text += std::string(Index(runs[Index(i)]), ',') + codes_[Index(i)];
        return text + std::string(Index(runs[Index(end)]), ',');
    }

private:
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

    std::vector<std::string> codes_;
    std::vector<int> runs_;  // commas before each code, then at the end
    std::vector<int> next_, previous_;
    std::unordered_map<std::string, std::vector<int>> places_;  // the codes not taken out yet
    std::vector<int> long_runs_;                                // runs of more than one comma
};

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
    if (IsCodeList(first) && IsCodeList(second)) {
        // Thousands of codes: each is looked up in a set, and taken out where it stands.
        std::unordered_set<std::string> shared;
        for (const std::string& item : vb::Split(second, ",")) shared.insert(vb::ascii::Lower(item));
        CodeList first_list(first), second_list(second);
        for (const std::string& item : vb::Split(first, ",")) {
            ui::Yield();
            if (!shared.contains(vb::ascii::Lower(item))) continue;
            first_list.Remove(item);
            second_list.Remove(item);
        }
        first_result = first_list.TrimmedText();
        second_result = second_list.TrimmedText();
        return;
    }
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
