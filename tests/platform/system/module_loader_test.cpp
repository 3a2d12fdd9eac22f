// The loader of the library's own modules, on the modules of this build (test programs are linked with
// them) and on names no module has.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/module_loader.h"

namespace qv::platform {
namespace {

TEST(ModuleLoader, FindsAnEntryOrSaysWhyNot) {
    struct Case {
        const char* file_name;
        const char* entry_name;
        bool found;
        std::string failure;  // the start of the reason
    };
    const Case cases[] = {
        {"libqvlink_zip.so", "qvlink_zip_archive_functions", true, ""},
        {"libqvlink_xlsx.so", "qvlink_workbook_file_writer", true, ""},
        {"libqvlink_http.so", "qvlink_http_transfer", true, ""},
        {"libqvlink_absent.so", "qvlink_zip_archive_functions", false,
         "libqvlink_absent.so: cannot open shared object file"},
        {"libqvlink_zip.so", "qvlink_absent_entry", false, "libqvlink_zip.so has no qvlink_absent_entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file_name) + " " + c.entry_name);
        std::string failure = "left from before";
        void* entry = FindModuleEntry(c.file_name, c.entry_name, failure);
        EXPECT_EQ(entry != nullptr, c.found);
        if (c.found)
            EXPECT_EQ(failure, "");
        else
            EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure) << failure;
    }
}

TEST(ModuleLoader, HandsOutTheTableOfTheEntryOrTheReason) {
    struct AnyTable {};
    const auto found = LoadModuleTable<AnyTable>("libqvlink_zip.so", "qvlink_zip_archive_functions");
    EXPECT_NE(found.table, nullptr);
    EXPECT_EQ(found.failure, "");
    const auto missing = LoadModuleTable<AnyTable>("libqvlink_absent.so", "qvlink_zip_archive_functions");
    EXPECT_EQ(missing.table, nullptr);
    EXPECT_NE(missing.failure.find("libqvlink_absent.so"), std::string::npos) << missing.failure;
}

}  // namespace
}  // namespace qv::platform
