// Per-user sample scratch table. Caller's thread.
#include "catalogue/sample_temp_table.h"

#include <unordered_set>

#include "foundation/local_time.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/scratch_tables.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"

namespace qv::catalogue {

std::string FunStr_SampleTempTableName() {
    return foundation::HostScratchTableName("樣本暫存表");
}

void Sub_CreateSampleTempTable() {
    const std::string name = FunStr_SampleTempTableName();
    const std::string bracketed = foundation::SqlBracketName(name);
    ado::RecordsetPtr rs =
        foundation::FunRs_Execute(" if exists(SELECT * FROM sysobjects WHERE (name='" + foundation::SqlTextValue(name) +
                                      "')) " + " DROP TABLE [dbo].[" + bracketed + "] " + "CREATE TABLE [dbo].[" +
                                      bracketed + "]( " + "   [ID] [nvarchar](500) NOT NULL, " + "   CONSTRAINT [PK_" +
                                      bracketed + "] PRIMARY KEY CLUSTERED " + "   ([ID] Asc) " + ") ON [PRIMARY] ",
                                  "錯誤'2022_2_16_1'：");
    foundation::Sub_CloseRecordset(rs);
}

void Sub_FillSampleTempTable(const std::vector<std::string>& codes) {
    const std::string name = FunStr_SampleTempTableName();
    Sub_CreateSampleTempTable();
    ado::RecordsetPtr rs = foundation::FunRs_OpenRecordset("SELECT * FROM [" + foundation::SqlBracketName(name) + "]",
                                                           ado::adOpenKeyset, ado::adLockBatchOptimistic, "錯誤''：");
    if (foundation::QueryRunner().QueryOk && rs) {
        // The key would refuse a repeated code; storing it once keeps the list's meaning as an IN list.
        std::unordered_set<std::string> stored;
        for (const std::string& code : codes) {
            const std::string bare = vb::Replace(code, "'", "");
            if (!stored.insert(bare).second) continue;
            try {
                rs->AddNew();
                rs->Fields(0L).SetValue(vb::Variant(bare));
            } catch (const std::exception&) {
                // A row that cannot be added is left out; the others are still stored.
                try {
                    rs->CancelUpdate();
                } catch (const std::exception&) {
                }
            }
        }
        try {
            rs->UpdateBatch();
        } catch (const std::exception&) {
            // The rows the batch could store remain; nothing is reported to the caller.
        }
    }
    foundation::Sub_CloseRecordset(rs);
}

void Sub_FillSampleTempTableTimed(const std::vector<std::string>& codes) {
    const double start = foundation::NowSerial();
    Sub_FillSampleTempTable(codes);
    foundation::Sub_SlowQueryLog(start, "新增樣本資料至樣本暫存表");
}

}  // namespace qv::catalogue
