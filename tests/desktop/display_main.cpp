// The desktop tests' main. They draw on an X display: without one, the program runs itself again under
// xvfb-run, on a fresh Xvfb of its own; a machine without xvfb-run fails the run (scripts/setup installs
// it). Listing the tests needs no display.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>

#include "desktop/front_end.h"

namespace {

bool ListsTestsOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--gtest_list_tests") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (ListsTestsOnly(argc, argv)) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    if (!qv::desktop::DisplayAvailable()) {
        std::vector<char*> command{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i) command.push_back(argv[i]);
        command.push_back(nullptr);
        ::execvp(command[0], command.data());
        std::fprintf(stderr, "test_desktop: xvfb-run cannot be started (%s); scripts/setup installs it\n",
                     std::strerror(errno));
        return 1;
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
