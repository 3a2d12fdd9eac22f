#include "foundation/settings_stores.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings/registry.h"
#include "support/temp_home.h"

namespace qv::foundation {
namespace {

class IniAndRegistryTest : public ::testing::Test {
protected:
    qv::testing::TempHome home_;
};

TEST_F(IniAndRegistryTest, IniValuesAreTrimmedAndMissingKeysGiveEmptyText) {
    const auto file = home_.path() / "QvLink1.ini";
    std::ofstream(file) << "[TYPE]\r\nServer =  db01  \r\nEmpty=\r\n";
    std::string path = file.string();
    EXPECT_EQ(FunStr_GetIniValue("TYPE", "Server", path), "db01");
    EXPECT_EQ(FunStr_GetIniValue("TYPE", "Empty", path), "");
    EXPECT_EQ(FunStr_GetIniValue("TYPE", "Missing", path), "");
    EXPECT_EQ(FunStr_GetIniValue("Other", "Server", path), "");
    EXPECT_EQ(path, file.string());
}

TEST_F(IniAndRegistryTest, EmptyIniPathMeansTheComponentsOwnFile) {
    std::ofstream(home_.path() / "qvlink.ini") << "[TYPE]\nPort=1433\n";
    std::string path;
    EXPECT_EQ(FunStr_GetIniValue("TYPE", "Port", path), "1433");
    EXPECT_EQ(path, (home_.path() / "qvlink.ini").string());
}

TEST_F(IniAndRegistryTest, RegistryValuesUpToTheBufferSize) {
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    settings::WriteRegistry("HKCU\\" + key + "\\Personal", "/home/user/文件  ");
    EXPECT_EQ(FunStr_RegQueryValue("HKEY_CURRENT_USER", key, "Personal"), "/home/user/文件");
    settings::WriteRegistry("HKCU\\" + key + "\\Long", std::string(300, 'x'));
    EXPECT_EQ(FunStr_RegQueryValue("HKCU", key, "Long"), "");
    EXPECT_EQ(FunStr_RegQueryValue("HKCU", key, "Missing"), "");
    EXPECT_EQ(FunStr_RegQueryValue("HKCU", "No\\Such\\Key", "Personal"), "");
}

}  // namespace
}  // namespace qv::foundation
