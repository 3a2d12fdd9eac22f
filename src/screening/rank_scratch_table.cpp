// The ranking scratch table (see rank_scratch_table.h).
#include "screening/rank_scratch_table.h"

#include "conditions/score_table_counter.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "screening/code_tables.h"

namespace qv::screening {

// The counter is read here but not advanced, so a new ranking moves it on first with
// FunInt_NextRankTable.
std::string FunStr_RankTempTableName() {
    return FunStr_ScratchTableName(std::to_string(conditions::TempTableCounter()));
}

void Sub_CreateRankTempTable(const std::string& first, const std::string& second, const std::string& third) {
    // Taken once and reused, so that the drop, the create and the key constraint all address the
    // same table.
    const std::string table = foundation::SqlBracketName(FunStr_RankTempTableName());
    // Closes one column's bracket, gives its type and opens the bracket of the next, which is why
    // it follows the first and second names but not the third.
    const std::string text = "] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL ,[";
    // The drop has to come first, because CREATE TABLE fails on a name that exists.
    const std::string batch = "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[" + table +
                              "]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[" + table + "]" +
                              " CREATE TABLE [dbo].[" + table + "] ([自動編號] [int] IDENTITY (1, 1) NOT NULL ,[" +
                              foundation::SqlBracketName(first) + text + foundation::SqlBracketName(second) + text +
                              foundation::SqlBracketName(third) + "] [float] NULL ) ON [PRIMARY]" +
                              " ALTER TABLE [dbo].[" + table + "] WITH NOCHECK ADD CONSTRAINT [PK_" + table +
                              "] PRIMARY KEY  CLUSTERED ([自動編號])  ON [PRIMARY]";
    foundation::FunRs_Execute(batch, "錯誤'430'：");
}

}  // namespace qv::screening
