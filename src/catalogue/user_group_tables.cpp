// The per-computer stock-group tables in D06 and their views. Caller's thread.
#include "catalogue/user_group_tables.h"

#include <optional>
#include <string_view>

#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "foundation/waits.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

using foundation::FunRs_Execute;
using foundation::QueryRunner;
using foundation::SqlBracketName;
using foundation::SqlTextValue;

// Turns of 10 ms that a first provisioning waits for another client's member table (about 5 s).
constexpr int kMemberTableTurns = 500;

// Runs a sysobjects look-up: whether it found the object, nothing when the look-up failed.
std::optional<bool> Listed(const std::string& lookup, std::string_view tag) {
    ado::RecordsetPtr rs = FunRs_Execute(lookup, tag);
    if (!QueryRunner().QueryOk) return std::nullopt;
    const bool found = rs && rs->State() == ado::adStateOpen && !rs->Eof();
    foundation::Sub_CloseRecordset(rs);
    return found;
}

std::string SysobjectsLookup(const std::string& database_prefix, const std::string& bare_name) {
    return "SELECT * FROM " + database_prefix + "sysobjects WHERE (name='" + SqlTextValue(bare_name) + "')";
}

// The table batch makes the folder table first and the member table last. When several clients make
// their first call at once, one of them makes the tables while another may find the folder table made
// a moment ago (or lose the race to make it) and go on to the views: it waits until the member table
// is there too, so that the member view has a table to read. No wait when there is no folder table
// (nobody is making the tables) or the look-up fails; the wait is bounded, as a batch that stopped
// half-way never makes the member table.
void AwaitMemberTable(const std::string& vn, const std::string& wn) {
    for (int turn = 0; turn < kMemberTableTurns; ++turn) {
        const std::optional<bool> member = Listed(SysobjectsLookup("D06.dbo.", wn), "錯誤'79'：");
        if (!member || *member) return;
        const std::optional<bool> folder = Listed(SysobjectsLookup("D06.dbo.", vn), "錯誤'79'：");
        if (!folder || !*folder) return;
        foundation::WaitTurn(10);
    }
}

// The member entry of the folder entry `v`: the same name with the folder view's name replaced by the
// member view's.
std::string MemberEntry(const std::string& v, const WellKnownViews& views) {
    return vb::Replace(v, views.View_A020, views.View_A021, 1, -1, vb::CompareMode::Text);
}

}  // namespace

std::vector<std::string> UserGroupObjectNames(const WellKnownViews& views) {
    std::vector<std::string> names;
    for (const std::string& entry : GroupFolderEntries(views)) {
        names.push_back(UnbracketName(entry));
        names.push_back(UnbracketName(MemberEntry(entry, views)));
    }
    return names;
}

std::array<std::string, 2> GroupFolderEntries(const WellKnownViews& views) {
    const std::string& folders = views.View_A020;
    return {"[" + SqlBracketName(folders) + "]",
            "[" + SqlBracketName(foundation::Context().ComputerName + "_" + folders) + "]"};
}

std::string UnbracketName(const std::string& bracketed) {
    if (bracketed.size() < 2 || bracketed.front() != '[' || bracketed.back() != ']') return bracketed;
    return vb::Replace(bracketed.substr(1, bracketed.size() - 2), "]]", "]");
}

void Sub_EnsureUserGroupTables(const std::string& entry) {
    const WellKnownViews& views = Views();
    // V and W are the bracketed folder and member names; Vn and Wn the bare names the existence tests
    // compare with sysobjects.name.
    const std::string v = entry;
    const std::string w = MemberEntry(v, views);
    const std::string vn = UnbracketName(v);
    const std::string wn = UnbracketName(w);
    const std::string pk_v = "[PK_" + SqlBracketName(vn) + "]";
    const std::string pk_w = "[PK_" + SqlBracketName(wn) + "]";

    const std::string table_batch =
        " if exists(SELECT * FROM D06.dbo.sysobjects WHERE (name='" + SqlTextValue(vn) + "')) " +
        " begin select top 1 * FROM D06.dbo." + v + " order by 代號 end " + " else  begin " + " CREATE TABLE D06.dbo." +
        v + "([代號] [int] IDENTITY (1, 1) NOT NULL," +
        "[名稱] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL," + "[上層ID] [int] NULL) ON [PRIMARY] " +
        " SET IDENTITY_INSERT D06.dbo." + v + " on " + " insert into D06.dbo." + v +
        "(代號, 名稱, 上層ID) select 代號, 名稱, 上層ID from " + views.View_A016 + " SET IDENTITY_INSERT D06.dbo." + v +
        " off  " + " ALTER TABLE D06.dbo." + v + " WITH NOCHECK ADD CONSTRAINT " + pk_v +
        " PRIMARY KEY  CLUSTERED ([代號]) ON [PRIMARY] " + " if exists(SELECT * FROM D06.dbo.sysobjects WHERE (name='" +
        SqlTextValue(wn) + "')) drop table D06.dbo." + w + " CREATE TABLE D06.dbo." + w +
        " ([所屬ID] [int] NOT NULL ,[股票代號] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL) ON "
        "[PRIMARY]" +
        " insert into D06.dbo." + w + " select * from " + views.View_A017 + " ALTER TABLE D06.dbo." + w +
        " WITH NOCHECK ADD CONSTRAINT " + pk_w + " PRIMARY KEY  CLUSTERED ([所屬ID],[股票代號]) ON [PRIMARY] " +
        " end ";
    ado::RecordsetPtr rs = FunRs_Execute(table_batch, "錯誤'79'：");
    foundation::Sub_CloseRecordset(rs);

    const std::string folder_view_lookup = SysobjectsLookup("", vn);
    const std::optional<bool> folder_view_exists = Listed(folder_view_lookup, "錯誤'80'：");
    if (!folder_view_exists || *folder_view_exists) return;
    rs = FunRs_Execute(" CREATE VIEW [dbo]." + v + " with encryption as SELECT * FROM D06.dbo." + v, "錯誤'81'：");
    if (!QueryRunner().QueryOk) {
        // Another client may have made the folder view since the look-up; then it makes the member view
        // too, and this client is done as if it had found the view.
        if (Listed(folder_view_lookup, "錯誤'80'：").value_or(false)) return;
    }
    AwaitMemberTable(vn, wn);

    const std::optional<bool> member_view_exists = Listed(SysobjectsLookup("", wn), "錯誤'82'：");
    if (!member_view_exists) return;
    if (*member_view_exists) rs = FunRs_Execute("drop VIEW [dbo]." + w + " ", "錯誤'83'：");
    rs = FunRs_Execute("CREATE VIEW [dbo]." + w + " with encryption as SELECT * FROM D06.dbo." + w + " ", "錯誤'84'：");
    foundation::Sub_CloseRecordset(rs);
}

}  // namespace qv::catalogue
