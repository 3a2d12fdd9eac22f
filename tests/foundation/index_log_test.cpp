#include "foundation/index_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/manual_clock.h"
#include "support/temp_home.h"

namespace qv::foundation {
namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(IndexLog, BlocksGoToTheFileOfTheirDay) {
    qv::testing::TempHome home;
    qv::testing::ScopedClock clock({2024, 3, 5, 23, 59, 59, 500});
    Sub_IndexLogBlock("開始", "指數 A");
    clock->Set({2024, 3, 6, 0, 0, 1, 0});
    Sub_IndexLogBlock("結束", "指數 B");
    const auto folder = home.path() / "QvDOINDEX_LOG";
    const std::string rule(60, '-');
    EXPECT_EQ(ReadFile(folder / "2024-03-05.log"), "\r\n[2024-03-05 23:59:59:500]開始\r\n指數 A\r\n" + rule + "\r\n");
    EXPECT_EQ(ReadFile(folder / "2024-03-06.log"), "\r\n[2024-03-06 00:00:01:000]結束\r\n指數 B\r\n" + rule + "\r\n");
}

}  // namespace
}  // namespace qv::foundation
