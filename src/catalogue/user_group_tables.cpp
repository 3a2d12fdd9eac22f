// The per-computer stock-group tables in D06 and their views. Caller's thread.
#include "catalogue/user_group_tables.h"

#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

using foundation::FunRs_Execute;
using foundation::QueryRunner;
using foundation::SqlBracketName;
using foundation::SqlTextValue;

}  // namespace

std::string UnbracketName(const std::string& bracketed) {
    if (bracketed.size() < 2 || bracketed.front() != '[' || bracketed.back() != ']') return bracketed;
    return vb::Replace(bracketed.substr(1, bracketed.size() - 2), "]]", "]");
}

void Sub_EnsureUserGroupTables(const std::string& entry) {
    const WellKnownViews& views = Views();
    // V and W are the bracketed folder and member names; Vn and Wn the bare names the existence tests
    // compare with sysobjects.name.
    const std::string v = entry;
    const std::string w = vb::Replace(v, views.View_A020, views.View_A021, 1, -1, vb::CompareMode::Text);
    const std::string vn = UnbracketName(v);
    const std::string wn = UnbracketName(w);
    const std::string pk_v = "[PK_" + SqlBracketName(vn) + "]";
    const std::string pk_w = "[PK_" + SqlBracketName(wn) + "]";

    const std::string table_batch =
        " if exists(SELECT * FROM D06.dbo.sysobjects WHERE (name='" + SqlTextValue(vn) + "')) " +
        " begin select top 1 * FROM D06.dbo." + v + " order by 代號 end " + " else  begin " +
        " CREATE TABLE D06.dbo." + v + "([代號] [int] IDENTITY (1, 1) NOT NULL," +
        "[名稱] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL," + "[上層ID] [int] NULL) ON [PRIMARY] " +
        " SET IDENTITY_INSERT D06.dbo." + v + " on " + " insert into D06.dbo." + v +
        "(代號, 名稱, 上層ID) select 代號, 名稱, 上層ID from " + views.View_A016 + " SET IDENTITY_INSERT D06.dbo." +
        v + " off  " + " ALTER TABLE D06.dbo." + v + " WITH NOCHECK ADD CONSTRAINT " + pk_v +
        " PRIMARY KEY  CLUSTERED ([代號]) ON [PRIMARY] " +
        " if exists(SELECT * FROM D06.dbo.sysobjects WHERE (name='" + SqlTextValue(wn) + "')) drop table D06.dbo." +
        w + " CREATE TABLE D06.dbo." + w +
        " ([所屬ID] [int] NOT NULL ,[股票代號] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL) ON "
        "[PRIMARY]" +
        " insert into D06.dbo." + w + " select * from " + views.View_A017 + " ALTER TABLE D06.dbo." + w +
        " WITH NOCHECK ADD CONSTRAINT " + pk_w + " PRIMARY KEY  CLUSTERED ([所屬ID],[股票代號]) ON [PRIMARY] " +
        " end ";
    ado::RecordsetPtr rs = FunRs_Execute(table_batch, "錯誤'79'：");

    rs = FunRs_Execute("SELECT * FROM sysobjects WHERE (name='" + SqlTextValue(vn) + "')", "錯誤'80'：");
    if (!QueryRunner().QueryOk) return;
    const bool folder_view_exists = rs && rs->State() == ado::adStateOpen && !rs->Eof();
    if (!folder_view_exists) {
        rs = FunRs_Execute(" CREATE VIEW [dbo]." + v + " with encryption as SELECT * FROM D06.dbo." + v,
                           "錯誤'81'：");

        rs = FunRs_Execute("SELECT * FROM sysobjects WHERE (name='" + SqlTextValue(wn) + "')", "錯誤'82'：");
        if (!QueryRunner().QueryOk) return;
        const bool member_view_exists = rs && rs->State() == ado::adStateOpen && !rs->Eof();
        if (member_view_exists) rs = FunRs_Execute("drop VIEW [dbo]." + w + " ", "錯誤'83'：");
        rs = FunRs_Execute("CREATE VIEW [dbo]." + w + " with encryption as SELECT * FROM D06.dbo." + w + " ",
                           "錯誤'84'：");
    }
    foundation::Sub_CloseRecordset(rs);
}

}  // namespace qv::catalogue
