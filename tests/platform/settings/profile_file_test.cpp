// Ini files with the Windows profile-string rules, in UTF-8 and CP950, read and rewritten.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings/atomic_file.h"
#include "platform/settings/profile_file.h"
#include "support/temp_home.h"

namespace qv::settings {
namespace {

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Bytes(const std::filesystem::path& path) {
    return ReadWholeFile(path).value_or("<missing>");
}

constexpr std::size_t kBig = 65000;

TEST(ProfileRead, WindowsTrimmingQuotesCaseAndDefaults) {
    testing::TempHome home;
    const auto file = (home.path() / "QvLink.ini").string();
    // Read from the file and, as the same bytes, from memory.
    const std::string text =
        "; comment line\r\n"
        "top=outside any section\r\n"
        "[TYPE]\r\n"
        "  ServerName  =  10.0.0.1  \r\n"
        "quoted=\"  keep inner blanks \"\r\n"
        "single='x'\r\n"
        "unbalanced=\"x'\r\n"
        "lonequote=\"\r\n"
        "empty=\r\n"
        "novalue\r\n"
        "eq=a=b; not a comment\r\n"
        "dup=first\r\n"
        "dup=second\r\n"
        "[ spaced section ]\r\n"
        "k=v\r\n"
        "[type]\r\n"
        "late=only in the second copy\r\n";
    WriteBytes(file, text);
    struct Case {
        const char *section, *key, *default_value, *expected;
    };
    const Case cases[] = {
        {"TYPE", "ServerName", "d", "10.0.0.1"},
        {"type", "SERVERNAME", "d", "10.0.0.1"},
        {"  TYPE ", " servername ", "d", "10.0.0.1"},
        {"TYPE", "quoted", "d", "  keep inner blanks "},
        {"TYPE", "single", "d", "x"},
        {"TYPE", "unbalanced", "d", "\"x'"},
        {"TYPE", "lonequote", "d", "\""},
        {"TYPE", "empty", "d", ""},
        {"TYPE", "novalue", "d", ""},
        {"TYPE", "eq", "d", "a=b; not a comment"},
        {"TYPE", "dup", "d", "first"},
        {"TYPE", "late", "d", "d"},  // only the first section of a name is read
        {"TYPE", "; comment line", "d", "d"},
        {"spaced section", "k", "d", "v"},
        {"TYPE", "missing", "default  ", "default"},  // trailing blanks of the default go
        {"TYPE", "missing", "  lead", "  lead"},
        {"NOSECTION", "k", "", ""},
        {"", "top", "d", "d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.default_value, kBig, file), c.expected)
            << c.section << "/" << c.key;
        EXPECT_EQ(GetProfileStringFromText(text, c.section, c.key, c.default_value, kBig), c.expected)
            << c.section << "/" << c.key << " from memory";
    }
    EXPECT_EQ(GetPrivateProfileString("TYPE", "k", "fallback", kBig, (home.path() / "none.ini").string()), "fallback");
}

TEST(ProfileRead, ResultIsCutToSizeMinusOneCharacters) {
    testing::TempHome home;
    const auto file = (home.path() / "a.ini").string();
    WriteBytes(file, "[S]\nascii=abcdef\nchinese=\xE8\xB3\x87\xE6\x96\x99\xE5\xBA\xAB\n");
    struct Case {
        const char* key;
        std::size_t size;
        const char* expected;
    };
    const Case cases[] = {
        {"ascii", 4, "abc"},
        {"ascii", 7, "abcdef"},
        {"ascii", 1, ""},
        {"ascii", 0, ""},
        {"chinese", 3, "\xE8\xB3\x87\xE6\x96\x99"},
        {"missing", 3, "de"},  // the default is cut too
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileString("S", c.key, "def", c.size, file), c.expected) << c.key << " " << c.size;
}

TEST(ProfileRead, Cp950FileWithBackslashAndBracketTrailBytes) {
    testing::TempHome home;
    const auto file = (home.path() / "big5.ini").string();
    // [許功也] / 名稱=蓋子] in CP950: 許 B3 5C, 功 A5 5C, 也 A4 5D, 蓋 BB 5C, 子 A4 6C: trail bytes that
    // are "\" and "]".
    const std::string text = "[\xB3\x5C\xA5\x5C\xA4\x5D]\r\n\xA6\x57\xBA\xD9=\xBB\x5C\xA4\x6C]\r\n";
    WriteBytes(file, text);
    EXPECT_EQ(GetPrivateProfileString("許功也", "名稱", "", kBig, file), "蓋子]");
    EXPECT_EQ(GetProfileStringFromText(text, "許功也", "名稱", "", kBig), "蓋子]");
    EXPECT_EQ(GetPrivateProfileSectionNames(file), std::vector<std::string>{"許功也"});
}

TEST(ProfileRead, FileNameAloneIsLookedForInTheWindowsFolder) {
    testing::TempHome home;
    std::filesystem::create_directories(home.path() / "Windows");
    WriteBytes(home.path() / "Windows" / "win.ini", "[A]\nk=from windows folder\n");
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", kBig, "win.ini"), "from windows folder");
    // A Windows-style path with "\" separators reaches the same file.
    const auto windows_style = home.path().string() + "\\Windows\\win.ini";
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", kBig, windows_style), "from windows folder");
}

TEST(ProfileWrite, AddsReplacesAndDeletesKeepingTheRestOfTheFile) {
    testing::TempHome home;
    const auto file = home.path() / "w.ini";
    WriteBytes(file, "; keep me\r\n[TYPE]\r\nServerName=old\r\nUserPort=1433\r\n\r\n[Other]\r\nx=1\r\n");
    EXPECT_TRUE(WritePrivateProfileString("type", "SERVERNAME", "new", file.string()));
    EXPECT_TRUE(WritePrivateProfileString("TYPE", "IISPort", "80", file.string()));
    EXPECT_TRUE(WritePrivateProfileString("Third", "a", "b", file.string()));
    EXPECT_EQ(Bytes(file),
              "; keep me\r\n[TYPE]\r\nServerName=new\r\nUserPort=1433\r\nIISPort=80\r\n\r\n[Other]\r\nx=1\r\n"
              "\r\n[Third]\r\na=b\r\n");

    EXPECT_TRUE(WritePrivateProfileString("TYPE", "UserPort", std::nullopt, file.string()));
    EXPECT_TRUE(WritePrivateProfileString("Other", std::nullopt, std::nullopt, file.string()));
    EXPECT_TRUE(WritePrivateProfileString("Nothing", "x", std::nullopt, file.string()));
    EXPECT_EQ(Bytes(file), "; keep me\r\n[TYPE]\r\nServerName=new\r\nIISPort=80\r\n\r\n[Third]\r\na=b\r\n");
    EXPECT_EQ(GetPrivateProfileKeyNames("type", file.string()), (std::vector<std::string>{"ServerName", "IISPort"}));
}

TEST(ProfileWrite, NewFileIsUtf8AndDeletingFromNoFileMakesNone) {
    testing::TempHome home;
    const auto file = home.path() / "sub" / "new.ini";
    EXPECT_TRUE(WritePrivateProfileString("S", "k", std::nullopt, file.string()));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(WritePrivateProfileString("區段", "鍵", "值", file.string()));
    EXPECT_EQ(Bytes(file), "[區段]\n鍵=值\n");
}

TEST(ProfileWrite, Cp950FileStaysCp950AndRefusesCharactersItCannotHold) {
    testing::TempHome home;
    const auto file = home.path() / "big5.ini";
    WriteBytes(file, "[\xB3\x5C\xA5\x5C]\r\nk=1\r\n");
    EXPECT_TRUE(WritePrivateProfileString("許功", "k", "蓋", file.string()));
    EXPECT_EQ(Bytes(file), "[\xB3\x5C\xA5\x5C]\r\nk=\xBB\x5C\r\n");
    EXPECT_FALSE(WritePrivateProfileString("許功", "k", "\xF0\x9F\x98\x80", file.string()));  // an emoji
    EXPECT_EQ(Bytes(file), "[\xB3\x5C\xA5\x5C]\r\nk=\xBB\x5C\r\n");
}

TEST(ProfileWrite, RewriteKeepsPermissionsAndTheTargetOfALink) {
    testing::TempHome home;
    const auto real = home.path() / "real.ini";
    const auto link = home.path() / "link.ini";
    WriteBytes(real, "[S]\nk=1\n");
    std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", link.string()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Bytes(real), "[S]\nk=2\n");
    EXPECT_EQ(std::filesystem::status(real).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ProfileWrite, RefusesNamesAndValuesThatWouldChangeTheFileStructure) {
    testing::TempHome home;
    const auto file = (home.path() / "s.ini").string();
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", file));
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case bad[] = {
        {"S", "k", "v\r\n[Injected]"},
        {"S", "a=b", "v"},
        {"S", "a\nb", "v"},
        {"S]x", "k", "v"},
        {"", "k", "v"},
        {"S", "[T]", "v"},
        {"S", ";hidden", "v"},
        {"S", "", "v"},
    };
    for (const auto& c : bad) EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file)) << c.key;
    EXPECT_EQ(Bytes(file), "[S]\nk=v\n");
}

}  // namespace
}  // namespace qv::settings
