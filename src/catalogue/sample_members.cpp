// Sample members: the member query of a view, the member cache and the member dictionaries. Caller's
// thread; the member query goes through the query runner.
#include "catalogue/sample_members.h"

#include <optional>
#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/condition_sources.h"
#include "catalogue/record_reader.h"
#include "catalogue/text_compare.h"
#include "catalogue/user_group_tables.h"
#include "catalogue/user_level_filter.h"
#include "catalogue/well_known_views.h"
#include "foundation/local_time.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/waits.h"
#include "platform/system/thread_state.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"

namespace qv::catalogue {
namespace {

constexpr long kSubscriptOutOfRange = 9;

// The SELECT of the saved conditions of one face that the user may see, the condition id first and its
// name second.
std::string ConditionListQuery(const std::string& face) {
    const std::string& conditions = Views().View_A036;
    const std::string sql = Conditions().condition_list(conditions, "'" + face + "'", "", "sysclece",
                                                        "\\系統的,\\管理者,\\使用者", "NULL", "");
    return vb::Replace(sql, "*", conditions + ".條件編號," + "sysclece" + ".條件名稱", 1, -1, vb::CompareMode::Text);
}

// The SELECT of the members of `view`. None for a group-folder entry: its tables are made sure of instead.
std::optional<std::string> MemberQuery(const std::string& view) {
    for (const std::string& entry : GroupFolderEntries()) {
        if (!SameText(view, entry)) continue;
        Sub_EnsureUserGroupTables(view);
        return std::nullopt;
    }
    const WellKnownViews& views = Views();
    if (SameText(view, views.View_A039)) {
        std::string no_sample;
        std::string no_selector;
        return "select * from " + view + " where " + FunStr_UserLevelFilter(no_sample, no_selector) + " order by 權限 ";
    }
    // The samples of compiled indices (face H, and O for the dynamic ones) and of back-test decisions (B).
    if (SameText(view, views.View_B021)) return ConditionListQuery("H");
    if (SameText(view, views.View_B021 + "2")) return ConditionListQuery("O");
    if (SameText(view, views.View_B050)) return ConditionListQuery("B");
    const std::string order = FunStr_SampleOrderColumn(view);
    std::string sql = "select * FROM " + view;
    if (!order.empty()) sql += " order by  " + order;
    return sql;
}

// The rows of a member query, column by row, with the positions of the optional columns.
struct MemberRows {
    bool read = false;  // false: no query ran (group-folder entry) or it failed
    std::vector<std::vector<vb::Variant>> columns;
    long english = -1;
    long kind = -1;
    long scope = -1;
    bool condition_codes = false;  // the view is the saved-condition sample

    std::size_t Count() const { return columns.empty() ? 0 : columns[0].size(); }
};

MemberRows ReadMemberRows(const std::string& view) {
    MemberRows result;
    const std::optional<std::string> sql = MemberQuery(view);
    if (!sql) return result;
    ado::RecordsetPtr rs = foundation::FunRs_Execute(*sql, "錯誤'85'：");
    if (!foundation::QueryRunner().QueryOk) {
        foundation::Sub_CloseRecordset(rs);
        return result;
    }
    result.read = true;
    result.condition_codes = SameText(view, Views().View_A039);
    if (rs && rs->State() == ado::adStateOpen && !(rs->Bof() && rs->Eof())) {
        result.english = rs->FieldIndex("英文名稱");
        result.kind = rs->FieldIndex("類別");
        result.scope = rs->FieldIndex("權限");
        result.columns = rs->GetRows();
    }
    foundation::Sub_CloseRecordset(rs);
    return result;
}

std::string Cell(const MemberRows& rows, long column, std::size_t row) {
    return TextValue(rows.columns[static_cast<std::size_t>(column)][row]);
}

// Row `r` as a member: code, name, class ("1" unless the view has a 類別 column) and English name. A
// saved-condition row is named after its condition and level.
Class_股票基本資訊 MemberOfRow(const MemberRows& rows, std::size_t r) {
    Class_股票基本資訊 member;
    member.代號 = Cell(rows, 0, r);
    member.系統類別 = "1";
    const bool has_name = rows.columns.size() > 1;
    if (rows.condition_codes) {
        if (rows.scope >= 0 && has_name) member.名稱 = Cell(rows, 1, r) + "(" + Cell(rows, rows.scope, r) + ")";
        return member;
    }
    if (has_name) member.名稱 = Cell(rows, 1, r);
    if (rows.english >= 0) member.英文名稱 = Cell(rows, rows.english, r);
    if (rows.kind >= 0) member.系統類別 = Cell(rows, rows.kind, r);
    return member;
}

}  // namespace

SampleMemberState& SampleMembers() {
    return ThreadState<SampleMemberState>();
}

void Sub_BuildSamples(std::int16_t index) {
    CatalogueState& state = Catalogue();
    if (index < 0 || static_cast<std::size_t>(index) >= state.SampleViews.size() ||
        static_cast<std::size_t>(index) >= state.SampleMemberCache.size())
        vb::Raise(kSubscriptOutOfRange);
    const auto k = static_cast<std::size_t>(index);
    if (!state.SampleMemberCache[k].empty() && !state.SampleMemberCache[k][0].股票代號.empty()) return;
    const std::string view = state.SampleViews[k];
    const MemberRows rows = ReadMemberRows(view);
    if (!rows.read) return;
    const std::size_t count = rows.Count();
    std::vector<std::string> members;
    if (count > 0) {
        // Every sample keeps at least one empty row after its members: the cache grows for all at once.
        const std::size_t cache_rows = state.SampleMemberCache[k].size();
        if (count >= cache_rows)
            for (std::vector<StockListEntry>& sample : state.SampleMemberCache) sample.resize(count + 1);
        const double start = foundation::NowSerial();
        members.reserve(count);
        for (std::size_t r = 0; r < count; ++r) {
            if (r > 0 && r % 2000 == 0) foundation::GFun_SleepEvents(1);
            // A call made while the message loop ran may have loaded the catalogue again.
            if (k >= state.SampleMemberCache.size() || r >= state.SampleMemberCache[k].size()) break;
            const Class_股票基本資訊 member = MemberOfRow(rows, r);
            state.SampleMemberCache[k][r] = {member.代號, member.名稱, member.系統類別, member.英文名稱};
            if (!member.系統類別.empty()) members.push_back("'" + member.代號 + "'");
        }
        foundation::Sub_SlowQueryLog(start, "取得所有樣本");
    }
    Sub_SetSampleCodes(view, vb::Trim(vb::Join(members, ",")));
}

void Sub_BuildSamples2(const std::string& view) {
    auto& dictionaries = SampleMembers().StockInfoDictionary;
    if (dictionaries.count(view)) return;
    const MemberRows rows = ReadMemberRows(view);
    if (!rows.read) return;
    const std::size_t count = rows.Count();
    std::vector<std::string> members;
    if (count > 0) {
        MemberDictionary& dictionary = dictionaries[view];
        for (std::size_t r = 0; r < count; ++r) {
            if (r > 0 && r % 1000 == 0) foundation::GFun_SleepEvents(1);
            Class_股票基本資訊 member = MemberOfRow(rows, r);
            const bool listed = !member.系統類別.empty();
            const std::string code = member.代號;
            if (!dictionary.emplace(code, std::move(member)).second) continue;
            if (listed) members.push_back("'" + code + "'");
        }
    }
    Sub_SetSampleCodes(view, vb::Trim(vb::Join(members, ",")));
}

void Sub_RefreshSampleByView(const std::string& view) {
    const std::vector<std::string>& views = Catalogue().SampleViews;
    for (std::size_t k = 0; k < views.size(); ++k) {
        if (!SameText(views[k], view)) continue;
        Sub_BuildSamples(static_cast<std::int16_t>(k));
        return;
    }
}

}  // namespace qv::catalogue
