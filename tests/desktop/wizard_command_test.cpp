// The host program's wizard command needs a display: without one it ends at once with exit status 2 and
// says why, drawing nothing and touching no database.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/temp_home.h"

namespace {

TEST(WizardCommand, WithoutADisplayItEndsWithStatus2AndSaysWhy) {
    qv::testing::TempHome home;
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + QVLINK_PROGRAM + "' wizard 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(output.find("no display"), std::string::npos) << output;
}

}  // namespace
