// The settings registry: path forms, default values, case-insensitive names, deletion of values and
// keys, and values that hold the store's own separators.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/settings/registry.h"
#include "platform/settings/system_folders.h"
#include "platform/system/path_watch.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::settings {
namespace {

TEST(RegistryPath, SplitsRootKeyAndValueName) {
    struct Case {
        const char* path;
        const char* root;
        const char* key;
        const char* name;
    };
    const Case cases[] = {
        {"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Drevona.exe\\", "HKLM",
         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Drevona.exe", ""},
        {"HKEY_CURRENT_USER\\Software\\x\\Shell Folders\\Personal", "HKCU", "Software\\x\\Shell Folders", "Personal"},
        {"hkcr\\QVDATA.QvConnection\\CLSID\\", "HKCR", "QVDATA.QvConnection\\CLSID", ""},
        {"HKCU\\TopValue", "HKCU", "", "TopValue"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseRegistryPath(c.path);
        ASSERT_TRUE(parsed) << c.path;
        EXPECT_EQ(parsed->root, c.root) << c.path;
        EXPECT_EQ(parsed->key, c.key) << c.path;
        EXPECT_EQ(parsed->name, c.name) << c.path;
    }
    EXPECT_FALSE(ParseRegistryPath("HKXX\\Software\\a"));
    EXPECT_FALSE(ParseRegistryPath("NoRoot"));
}

TEST(Registry, DefaultValueAndNamedValueAreDistinct) {
    testing::TempHome home;
    const std::string key = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Drevona.exe";
    EXPECT_FALSE(ReadRegistry(key + "\\"));
    WriteRegistry(key + "\\", "/opt/drevona/Drevona.exe");
    WriteRegistry(key + "\\Path", "/opt/drevona");
    EXPECT_EQ(ReadRegistry(key + "\\"), "/opt/drevona/Drevona.exe");
    EXPECT_EQ(
        ReadRegistry("HKEY_LOCAL_MACHINE\\software\\MICROSOFT\\windows\\CurrentVersion\\app paths\\drevona.EXE\\"),
        "/opt/drevona/Drevona.exe");
    EXPECT_EQ(ReadRegistry(key + "\\PATH"), "/opt/drevona");
    EXPECT_FALSE(ReadRegistry("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Drevona.exe\\"));
}

TEST(Registry, ReadsTheStoreOfTheDataFolderOfTheMoment) {
    const std::string value = "HKCU\\Software\\VB and VBA Program Settings\\Drevona\\Home\\Name";
    testing::TempHome first;
    WriteRegistry(value, "first");
    EXPECT_EQ(ReadRegistry(value), "first");
    {
        testing::TempHome second;
        EXPECT_FALSE(ReadRegistry(value));
        WriteRegistry(value, "second");
        EXPECT_EQ(ReadRegistry(value), "second");
    }
    EXPECT_EQ(ReadRegistry(value), "first");
}

// Writes `value` at `path` from another process, as another program sharing the data folder would.
bool WriteInOtherProcess(const std::string& path, const std::string& value) {
    return testing::RunInOtherProcess([&] {
        WriteRegistry(path, value);
        return true;
    });
}

TEST(Registry, AReadingAnswersFromTheStoreItFirstReadAndTheNextReadsSeeOtherProcessesWrites) {
    testing::TempHome home;
    const std::string value = "HKCU\\Software\\VB and VBA Program Settings\\Drevona\\Home\\Name";
    WriteRegistry(value, "1");
    {
        const StoreReading reading;
        EXPECT_EQ(ReadRegistry(value), "1");
        ASSERT_TRUE(WriteInOtherProcess(value, "2"));
        {
            const StoreReading inner;
            EXPECT_EQ(ReadRegistry(value), "1") << "the store as the reading's first read found it";
        }
        EXPECT_EQ(ReadRegistry(value), "1") << "an inner reading's end leaves the outer one as it was";
    }
    EXPECT_EQ(ReadRegistry(value), "2") << "the reading ended";
    const StoreReading next;
    EXPECT_EQ(ReadRegistry(value), "2");
}

TEST(Registry, AValueWrittenWithinAReadingIsReadAtOnceAndKeepsWhatAnotherProcessWroteMeanwhile) {
    testing::TempHome home;
    const std::string mine = "HKCU\\Software\\VB and VBA Program Settings\\Drevona\\Home\\Mine";
    const std::string theirs = "HKCU\\Software\\VB and VBA Program Settings\\Drevona\\Home\\Theirs";
    const StoreReading reading;
    EXPECT_FALSE(ReadRegistry(mine));
    ASSERT_TRUE(WriteInOtherProcess(theirs, "theirs"));
    WriteRegistry(mine, "mine");
    EXPECT_EQ(ReadRegistry(mine), "mine");
    EXPECT_EQ(ReadRegistry(theirs), "theirs") << "the write read the store anew under its lock";
    EXPECT_TRUE(DeleteRegistry(mine));
    EXPECT_FALSE(ReadRegistry(mine));
}

// A call answers its reads from the store as its first look found it while nothing changed the file: a value the
// thread writes is read at once, one another process writes by the next call.
TEST(Registry, ACallReadsItsOwnWritesAtOnceAndAnotherProcessWritesByTheNextCall) {
    testing::TempHome home;
    const std::string value = "HKCU\\Software\\VB and VBA Program Settings\\Drevona\\Home\\Name";
    WriteRegistry(value, "1");
    {
        const platform::WatchRound call;
        EXPECT_EQ(ReadRegistry(value), "1");
        EXPECT_EQ(ReadRegistry(value), "1");
        WriteRegistry(value, "2");
        EXPECT_EQ(ReadRegistry(value), "2");
        ASSERT_TRUE(WriteInOtherProcess(value, "3"));
    }
    const platform::WatchRound next_call;
    EXPECT_EQ(ReadRegistry(value), "3");
}

TEST(Registry, KeepsEveryByteOfAValue) {
    testing::TempHome home;
    const std::string values[] = {"",
                                  "tab\there",
                                  "line\r\nbreak",
                                  "100%25 %0A",
                                  "\xE8\xB3\x87\xE6\x96\x99",
                                  std::string("nul\0inside", 10),
                                  "\xFF\xFE not utf-8"};
    int n = 0;
    for (const auto& v : values) WriteRegistry("HKCU\\Software\\Test\\v" + std::to_string(n++), v);
    n = 0;
    for (const auto& v : values) EXPECT_EQ(ReadRegistry("HKCU\\Software\\Test\\v" + std::to_string(n++)), v);
}

TEST(Registry, DeletesAValueOrAWholeKeyWithItsSubkeys) {
    testing::TempHome home;
    WriteRegistry("HKCU\\Software\\A\\one", "1");
    WriteRegistry("HKCU\\Software\\A\\two", "2");
    WriteRegistry("HKCU\\Software\\A\\Sub\\three", "3");
    WriteRegistry("HKCU\\Software\\AB\\four", "4");

    EXPECT_TRUE(DeleteRegistry("HKCU\\Software\\A\\ONE"));
    EXPECT_FALSE(DeleteRegistry("HKCU\\Software\\A\\one"));
    EXPECT_FALSE(ReadRegistry("HKCU\\Software\\A\\one"));
    EXPECT_EQ(ReadRegistry("HKCU\\Software\\A\\two"), "2");

    EXPECT_TRUE(DeleteRegistry("HKCU\\Software\\a\\"));
    EXPECT_FALSE(ReadRegistry("HKCU\\Software\\A\\two"));
    EXPECT_FALSE(ReadRegistry("HKCU\\Software\\A\\Sub\\three"));
    EXPECT_EQ(ReadRegistry("HKCU\\Software\\AB\\four"), "4");  // a sibling whose name only begins alike
}

TEST(Registry, ListsTheValuesOfOneKeyInWritingOrder) {
    testing::TempHome home;
    WriteRegistry("HKCU\\K\\b", "2");
    WriteRegistry("HKCU\\K\\a", "1");
    WriteRegistry("HKCU\\K\\Sub\\c", "3");
    WriteRegistry("HKCU\\K\\B", "22");  // same value, other case: rewritten in place
    const auto values = RegistryValues("HKCU\\k");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], (std::pair<std::string, std::string>{"b", "22"}));
    EXPECT_EQ(values[1], (std::pair<std::string, std::string>{"a", "1"}));
}

TEST(Registry, AValueReadByItsKeyAndNameIsTheValueAtTheirPath) {
    testing::TempHome home;
    WriteRegistry("HKCU\\Software\\App\\Section\\Name", "1");
    WriteRegistry("HKCU\\Software\\App\\Section\\Sub\\Name", "2");
    WriteRegistry("HKCU\\Software\\App\\Section\\", "default");
    WriteRegistry("HKLM\\Software\\App\\Section\\Name", "3");
    struct Case {
        const char* key;
        const char* name;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"HKCU\\Software\\App\\Section", "Name", "1"},
        {"hkcu\\SOFTWARE\\app\\section", "NAME", "1"},  // names ignore letter case
        {"HKCU\\Software\\App\\Section\\Sub", "Name", "2"},
        {"HKCU\\Software\\App\\Section", "", "default"},
        {"HKLM\\Software\\App\\Section", "Name", "3"},
        {"HKCU\\Software\\App", "Name", std::nullopt},  // not a value of a key above
        {"HKCU\\Software\\App\\Section", "Other", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadRegistryValue(c.key, c.name), c.value) << c.key << " " << c.name;
        EXPECT_EQ(ReadRegistryValue(c.key, c.name), ReadRegistry(std::string(c.key) + "\\" + c.name)) << c.key;
    }
}

TEST(Registry, UnknownRootIsRefused) {
    testing::TempHome home;
    EXPECT_THROW(WriteRegistry("HKXX\\Software\\a", "1"), std::invalid_argument);
    EXPECT_FALSE(ReadRegistry("HKXX\\Software\\a"));
    EXPECT_FALSE(DeleteRegistry("HKXX\\Software\\a"));
}

TEST(SystemFolders, DefaultUnderTheDataFolderUnlessTheRegistrySaysOtherwise) {
    testing::TempHome home;
    EXPECT_EQ(WindowsFolder(), home.path() / "Windows");
    EXPECT_EQ(MyDocumentsFolder(), home.path() / "My Documents");
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / "My Documents"));
    WriteRegistry(kMyDocumentsValue, "/srv/docs");
    WriteRegistry(kWindowsFolderValue, "/srv/win");
    EXPECT_EQ(MyDocumentsFolder(), "/srv/docs");
    EXPECT_EQ(WindowsFolder(), "/srv/win");
}

}  // namespace
}  // namespace qv::settings
