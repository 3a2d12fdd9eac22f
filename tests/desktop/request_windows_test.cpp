// The host's windows around a request on a display: the splash window shows while the request prepares
// itself and closes once the preparation has connected, before the answer comes; the host program
// answers its requests on a display, and on a display it cannot open it answers headless as it does
// without one.
#include <QApplication>

#include <cstdio>
#include <string>

#include "desktop/request_windows.h"
#include "drawn_forms.h"
#include "platform/vb/conversions.h"
#include "qvlink/qv_connection.h"
#include "qvlink/recordset.h"
#include "road_database.h"
#include "windows/splash_window.h"

namespace qv::desktop::testing {
namespace {

using RequestWindowsOnADisplay = service::testing::RoadDatabase;

TEST_F(RequestWindowsOnADisplay, TheSplashShowsWhileTheRequestIsPreparedAndClosesBeforeTheAnswer) {
    WindowWatch watch("frmSplash", "splash-window-during-a-request");
    {
        const RequestWindows drawn("test_desktop", Boxes::kHostPrompter);
        ASSERT_TRUE(drawn.Drawing());
        ASSERT_NE(drawn.Screen()->WindowOf(windows::frmSplash::Default()), nullptr);
        EXPECT_TRUE(drawn.Screen()->WindowOf(windows::frmSplash::Default())->isVisible());
        QvConnection connection;
        std::string kind = "1";
        auto answer =
            connection.QvExecute(kind, "select 股票代號 from 日收盤表排行 where 股票代號 = '1101' and 日期 = 20240628");
        watch.Mark("answered");
        ASSERT_TRUE(answer);
        ASSERT_FALSE(answer->Eof());
        EXPECT_EQ(vb::TextOf(answer->Fields(0L).Value()), "1101");
        EXPECT_FALSE(ui::DefaultInstance<windows::frmSplash>::Exists());
    }
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"frmSplash shown", "frmSplash hidden", "answered"}));
    // The boxes stayed the host's: the front end installed no dialogs for them.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The host program, run with `environment` before it; its exit status and standard output.
std::pair<int, std::string> Host(const std::string& environment, const std::string& arguments) {
    const std::string command = environment + " '" + QVLINK_PROGRAM + "' " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, {}};
    std::string output;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(RequestWindowsOnADisplay, TheHostAnswersOnTheDisplayAndHeadlessOnOneItCannotOpen) {
    const std::string query =
        "--format csv execute 1 \"select 股票代號 from 日收盤表排行 where 股票代號 = '1101' and 日期 = 20240628\"";
    struct Case {
        const char* environment;
        const char* arguments;
        const char* printed;
    };
    for (const Case& c : {Case{"", query.c_str(), "1101"}, Case{"DISPLAY=:9999", query.c_str(), "1101"},
                          Case{"", "backtest S00140", "決策報酬分析報告"}}) {
        const auto [status, output] = Host(c.environment, c.arguments);
        EXPECT_EQ(status, 0) << c.environment << " " << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.printed), std::string::npos) << c.arguments << "\n" << output;
    }
}

}  // namespace
}  // namespace qv::desktop::testing
