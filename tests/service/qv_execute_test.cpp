// The request members of QvConnection end to end on the small sample database: the version probe, the
// "E" prefix, the error rows with their codes and Unusual lines, failing queries, the trace of
// QvExecuteWithLog, QvExecute2, QvExecute3 and QvExecute4, and the usage rows.
#include <gtest/gtest.h>

#include "platform/vb/conversions.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"

namespace qv::service::testing {
namespace {

// The first row of a result as texts.
std::vector<std::string> FirstRow(const ado::RecordsetPtr& recordset) {
    std::vector<std::string> values;
    if (!recordset || recordset->Eof()) return values;
    for (long i = 0; i < recordset->Fields().Count(); ++i) values.push_back(vb::TextOf(recordset->Fields(i).Value()));
    return values;
}

class QvExecuteTest : public RoadDatabase {};

TEST_F(QvExecuteTest, VersionProbeAnswersItsRowAndLogsASpecialRecord) {
    QvConnection connection;
    std::string kind = "TREE";
    auto rs = connection.QvExecute(kind, "");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(FirstRow(rs), (std::vector<std::string>{"版本：25.2", ""}));
    EXPECT_EQ(rs->Fields(0L).Name(), "股票代號");
    EXPECT_FALSE(rs->ActiveConnection());
    EXPECT_NE(connection.get_ErrorMessage().find("特殊記錄：\r\n　　記錄原因：可能有錯誤訊息\r\n"), std::string::npos)
        << connection.get_ErrorMessage();
    EXPECT_EQ(Value("select count(*) from UseTableTime"), "0");
    EXPECT_EQ(Value("select count(*) from Clients where Program = 'QvLink6' and UserName = 'PC01'"), "1");
}

}  // namespace
}  // namespace qv::service::testing
