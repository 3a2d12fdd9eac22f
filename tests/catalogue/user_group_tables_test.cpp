#include "catalogue/user_group_tables.h"

#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "catalogue/catalogue_state.h"
#include "catalogue_database.h"
#include "foundation/request_context.h"
#include "platform/ado/connection.h"
#include "platform/system/clock.h"
#include "sampledb/sample_database.h"

namespace qv::catalogue::testing {
namespace {

using foundation::Context;
using UserGroupTables = CatalogueDatabase;

TEST_F(UserGroupTables, FirstLoadCopiesTheSystemGroupsIntoD06AndMakesTheViews) {
    LoadCatalogue();
    EXPECT_EQ(Rows("select 代號, 名稱, 上層ID from D06.dbo.[PC01_sysgroupmain] order by 代號"),
              Rows("select 代號, 名稱, 上層ID from sysa016 order by 代號"));
    EXPECT_EQ(Rows("select 所屬ID, 股票代號 from D06.dbo.[PC01_sysgroupsecond] order by 所屬ID, 股票代號"),
              Rows("select 所屬ID, 股票代號 from sysa017 order by 所屬ID, 股票代號"));
    // The main database reads them through two views of the same names.
    EXPECT_EQ(Value("select count(*) from sysobjects where name in ('PC01_sysgroupmain', 'PC01_sysgroupsecond')"), "2");
    EXPECT_EQ(Value("select count(*) from [PC01_sysgroupsecond]"), Value("select count(*) from sysa017"));
    // LAN mode provisions the computer's entry only.
    EXPECT_EQ(Value("select count(*) from D06.dbo.sysobjects where name = 'sysgroupmain'"), "0");
}

TEST_F(UserGroupTables, LaterLoadsKeepTheUsersEdits) {
    LoadCatalogue();
    Run("update D06.dbo.[PC01_sysgroupmain] set 名稱 = N'我的產業' where 代號 = 1");
    Run("insert into D06.dbo.[PC01_sysgroupsecond] (所屬ID, 股票代號) values (1, '2317')");
    LoadCatalogue();
    EXPECT_EQ(Value("select 名稱 from [PC01_sysgroupmain] where 代號 = 1"), "我的產業");
    EXPECT_EQ(Value("select count(*) from [PC01_sysgroupsecond] where 股票代號 = '2317'"), "1");
}

TEST_F(UserGroupTables, MissingFolderViewIsMadeAndTheMemberViewRemade) {
    LoadCatalogue();
    Run("drop view [PC01_sysgroupmain]");
    LoadCatalogue();
    EXPECT_EQ(Value("select count(*) from sysobjects where name in ('PC01_sysgroupmain', 'PC01_sysgroupsecond')"), "2");
    EXPECT_EQ(Value("select count(*) from [PC01_sysgroupmain]"), Value("select count(*) from sysa016"));
}

TEST_F(UserGroupTables, MissingFolderTableCopiesBothTablesAgain) {
    LoadCatalogue();
    Run("insert into D06.dbo.[PC01_sysgroupsecond] (所屬ID, 股票代號) values (1, '2317')");
    Run("drop table D06.dbo.[PC01_sysgroupmain]");
    LoadCatalogue();
    EXPECT_EQ(Value("select count(*) from D06.dbo.[PC01_sysgroupmain]"), Value("select count(*) from sysa016"));
    EXPECT_EQ(Value("select count(*) from D06.dbo.[PC01_sysgroupsecond] where 股票代號 = '2317'"), "0");
}

TEST_F(UserGroupTables, RemoteModesProvisionTheMemberGroupsThroughTheAdministratorToo) {
    Context().AccessMode = "1";
    Context().AdminName = "QVADMIN";
    LoadCatalogue();
    EXPECT_EQ(Value("select count(*) from D06.dbo.sysobjects where name in ('QVADMINsysgroupmain', "
                    "'QVADMINsysgroupsecond', 'PC01_QVADMINsysgroupmain', 'PC01_QVADMINsysgroupsecond')"),
              "4");
    EXPECT_EQ(Value("select count(*) from D06.dbo.[PC01_QVADMINsysgroupsecond]"),
              Value("select count(*) from sysa017"));
    EXPECT_EQ(Value("select count(*) from [QVADMINsysgroupmain]"), Value("select count(*) from sysa016"));
}

// The system's clock, except that its first pause tells that this client has begun to wait and lasts
// until `resume` is ready.
class HandOffClock final : public platform::Clock {
public:
    explicit HandOffClock(std::shared_future<void> resume)
        : system_(platform::CurrentClock()), resume_(std::move(resume)) {}
    platform::LocalTime Now() const override { return system_.Now(); }
    std::uint32_t TickCount() const override { return system_.TickCount(); }
    void Sleep(std::int64_t milliseconds) const override {
        if (Tell()) {
            resume_.wait();
        } else {
            system_.Sleep(milliseconds);
        }
    }
    std::future<void> Waiting() const { return waiting_.get_future(); }
    // Tells that the waiting began unless told before; true the first time.
    bool Tell() const {
        if (told_) return false;
        told_ = true;
        waiting_.set_value();
        return true;
    }

private:
    const platform::Clock& system_;
    std::shared_future<void> resume_;
    mutable std::promise<void> waiting_;
    mutable bool told_ = false;
};

// Another client's first call has made the folder table and is still copying before it makes the member
// table: this client makes the folder view, then waits for the member table before its member view.
TEST_F(UserGroupTables, MemberViewWaitsForTheMemberTableAnotherClientIsStillMaking) {
    LoadCatalogue();
    Run("drop view [PC01_sysgroupmain]");
    Run("drop view [PC01_sysgroupsecond]");
    Run("drop table D06.dbo.[PC01_sysgroupsecond]");
    std::promise<void> made;
    const auto clock = std::make_shared<HandOffClock>(made.get_future().share());
    std::thread other_client([folder = DatabaseFolder(), waiting = clock->Waiting(), &made]() mutable {
        auto connection = ado::Connection::Create();
        connection->Open(sampledb::EmbeddedConnectionString(folder));
        waiting.wait();  // this client has made the folder view and waits for the member table
        connection->Run(
            "CREATE TABLE D06.dbo.[PC01_sysgroupsecond] ([所屬ID] [int] NOT NULL ,[股票代號] [nvarchar] (50) "
            "NOT NULL) insert into D06.dbo.[PC01_sysgroupsecond] select * from sysa017");
        connection->Close();
        made.set_value();
    });
    platform::SetClock(clock);
    LoadCatalogue();
    platform::SetClock(nullptr);
    EXPECT_FALSE(clock->Tell()) << "this client never waited";  // lets the other client go on if so
    other_client.join();
    EXPECT_EQ(Value("select count(*) from sysobjects where name in ('PC01_sysgroupmain', 'PC01_sysgroupsecond')"), "2");
    EXPECT_EQ(Value("select count(*) from [PC01_sysgroupsecond]"), Value("select count(*) from sysa017"));
}

TEST(UnbracketName, TakesTheNameOutOfItsBrackets) {
    EXPECT_EQ(UnbracketName("[PC01_sysgroupmain]"), "PC01_sysgroupmain");
    EXPECT_EQ(UnbracketName("[A]]B_x]"), "A]B_x");
    EXPECT_EQ(UnbracketName("plain"), "plain");
}

}  // namespace
}  // namespace qv::catalogue::testing
