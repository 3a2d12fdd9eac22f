// The host program's wizard command needs a display: without one, or with one it cannot open, it ends
// at once with exit status 2 and says why in one line of its own, drawing nothing and touching no database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/temp_home.h"

namespace {

TEST(WizardCommand, WithoutADisplayItCanOpenItEndsWithStatus2AndSaysWhy) {
    qv::testing::TempHome home;
    for (const char* environment : {"env -u DISPLAY -u WAYLAND_DISPLAY", "env -u WAYLAND_DISPLAY DISPLAY=:9999"}) {
        const std::string command = std::string(environment) + " '" + QVLINK_PROGRAM + "' wizard 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = ::pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << environment;
        EXPECT_EQ(WEXITSTATUS(status), 2) << environment;
        EXPECT_EQ(output.rfind("wizard: no display to draw the wizard on: ", 0), 0u) << environment << "\n" << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << environment << "\n" << output;
    }
}

}  // namespace
