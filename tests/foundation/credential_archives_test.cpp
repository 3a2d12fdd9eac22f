#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chain_fixture.h"
#include "foundation/connection_settings.h"
#include "foundation/credential_archives.h"
#include "platform/settings/vb_settings.h"
#include "platform/system/path_watch.h"
#include "platform/ui/prompter.h"
#include "qvlink/errors.h"

namespace qv::foundation {
namespace {

namespace fs = std::filesystem;
using testing::ChainFixture;

class CredentialArchives : public ChainFixture {
protected:
    CredentialArchives() { ui::SetPrompter(prompter_); }
    ~CredentialArchives() override { ui::SetPrompter(nullptr); }
    std::shared_ptr<ui::ScriptedPrompter> prompter_ = std::make_shared<ui::ScriptedPrompter>();
    zip::ZipControl zip_;
};

TEST_F(CredentialArchives, StartFileGivesItsSixValuesAndLeavesNoIniBehind) {
    EXPECT_EQ(GFunAry_ReadStartFile(&zip_), (std::array<std::string, 6>{}));
    WriteStartArchive("db.example", "acct", "p@ss;1", "1433", "8080");
    EXPECT_EQ(GFunAry_ReadStartFile(&zip_),
              (std::array<std::string, 6>{"db.example", "acct", "p@ss;1", "", "1433", "8080"}));
    EXPECT_FALSE(std::filesystem::exists(ExtractionFolder() / "qvstart.ini"));
    EXPECT_TRUE(prompter_->Messages().empty());
}

// The looks of a call at an archive are kept while nothing changes it; one the thread writes is read anew.
TEST_F(CredentialArchives, AnArchiveTheThreadWritesIsReadWithinTheSameCall) {
    const platform::WatchRound call;
    std::string account, password;
    // Looked at, looked at again and watched, then answered by the look kept.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(GFunBool_ReadSetupArchive(&zip_, account, password));
    WriteSetupArchive("acct", "secret");
    EXPECT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    EXPECT_EQ(password, "secret");
}

TEST_F(CredentialArchives, StartFileWithoutTheZipControlRaises999) {
    WriteStartArchive("db.example", "acct", "pw", "1433", "8080");
    try {
        GFunAry_ReadStartFile(nullptr);
        FAIL() << "no error";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number, 999);
    }
}

TEST_F(CredentialArchives, SetupArchiveOutcomes) {
    std::string account = "keep", password = "keep";
    EXPECT_FALSE(GFunBool_ReadSetupArchive(&zip_, account, password));
    EXPECT_EQ(account, "keep");
    EXPECT_EQ(ErrorLog().back(), "無法從qvstart.set取得帳密，檔案不存在！");

    WriteSetupArchiveFile("acct", "");
    EXPECT_FALSE(GFunBool_ReadSetupArchive(&zip_, account, password));
    EXPECT_EQ(account, "acct") << "both are written even when one is empty";
    EXPECT_EQ(password, "");
    EXPECT_EQ(ErrorLog().back(), "解壓取帳密失敗- 空的帳密或解密失敗");

    WriteSetupArchiveFile("acct", "secret");
    EXPECT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    EXPECT_EQ(password, "secret");
    EXPECT_FALSE(std::filesystem::exists(ExtractionFolder() / "qvsetup.ini"));
    EXPECT_TRUE(prompter_->Messages().empty());
}

// AES archives go through the zip control, whose use shows whether an archive was read again.
TEST_F(CredentialArchives, AnArchiveIsExtractedAgainOnlyWhenItChanged) {
    constexpr auto kAes = zip::Encryption::kAes256;
    WriteSetupArchiveFile("acct", "secret", kAes);
    WriteStartArchive("db.example", "acct", "pw", "1433", "8080", kAes);
    std::string account, password;
    ASSERT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    ASSERT_EQ(GFunAry_ReadStartFile(&zip_)[0], "db.example");
    zip_.ZipFilename.clear();
    ASSERT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    EXPECT_EQ(GFunAry_ReadStartFile(&zip_)[0], "db.example");
    EXPECT_EQ(zip_.ZipFilename, "") << "the same archives are not extracted again";
    EXPECT_EQ(password, "secret");

    // Rewritten with values of the same length and its modification time put back: still seen.
    const auto setup_time = std::filesystem::last_write_time(SetupArchivePath());
    const auto start_time = std::filesystem::last_write_time(StartArchivePath());
    WriteSetupArchiveFile("acct", "change", kAes);
    WriteStartArchive("db.exampl2", "acct", "pw", "1433", "8080", kAes);
    std::filesystem::last_write_time(SetupArchivePath(), setup_time);
    std::filesystem::last_write_time(StartArchivePath(), start_time);
    ASSERT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    EXPECT_EQ(password, "change");
    EXPECT_EQ(GFunAry_ReadStartFile(&zip_)[0], "db.exampl2");
    EXPECT_FALSE(std::filesystem::exists(ExtractionFolder() / "qvsetup.ini"));
}

// An archive changed more than a second before it was read is known again by its file's times and size; a
// change in place since, even one that puts the modification time back, moves its change time and is read.
TEST_F(CredentialArchives, AnArchiveChangedInPlaceLongAfterItsLastChangeIsReadAgain) {
    const auto bytes_of = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    WriteSetupArchiveFile("acct", "secret");
    const std::size_t size = bytes_of(SetupArchivePath()).size();
    // Another password whose archive has the same size.
    std::string other, changed;
    for (char last = 'a'; last <= 'z' && changed.size() != size; ++last) {
        other = std::string("secre") + last;
        WriteSetupArchiveFile("acct", other);
        changed = bytes_of(SetupArchivePath());
    }
    ASSERT_EQ(changed.size(), size);
    WriteSetupArchiveFile("acct", "secret");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    std::string account, password;
    ASSERT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    ASSERT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    EXPECT_EQ(password, "secret");
    const fs::path archive = SetupArchivePath();
    ASSERT_EQ(bytes_of(archive).size(), size);
    const auto modified = fs::last_write_time(archive);
    std::ofstream(archive, std::ios::binary | std::ios::in | std::ios::out) << changed;  // in place
    fs::last_write_time(archive, modified);
    ASSERT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    EXPECT_EQ(password, other);
}

TEST_F(CredentialArchives, TheDecipheredIniNeverReachesTheDisk) {
    WriteSetupArchiveFile("acct", "secret");
    WriteStartArchive("db.example", "acct", "pw", "1433", "8080");
    std::string account, password;
    ASSERT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    ASSERT_EQ(GFunAry_ReadStartFile(&zip_)[2], "pw");
    EXPECT_FALSE(fs::exists(ExtractionFolder())) << "no extraction folder was made";

    // A plain file where the extraction folder would go: nothing could have been extracted.
    WriteSetupArchiveFile("acct2", "secret2");
    WriteStartArchive("db.example", "acct2", "pw2", "1433", "8080");
    std::ofstream(ExtractionFolder()) << "not a folder";
    EXPECT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    EXPECT_EQ(account, "acct2");
    EXPECT_EQ(password, "secret2");
    EXPECT_EQ(GFunAry_ReadStartFile(&zip_),
              (std::array<std::string, 6>{"db.example", "acct2", "pw2", "", "1433", "8080"}));
    EXPECT_EQ(zip_.ZipFilename, "") << "the zip control was not used";
    EXPECT_TRUE(fs::is_regular_file(ExtractionFolder()));
    EXPECT_TRUE(prompter_->Messages().empty());
}

TEST_F(CredentialArchives, AesArchivesAreExtractedAsBefore) {
    WriteSetupArchiveFile("acct", "secret", zip::Encryption::kAes256);
    WriteStartArchive("db.example", "acct", "pw", "1433", "8080", zip::Encryption::kAes128);
    std::string account, password;
    EXPECT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    EXPECT_EQ(account, "acct");
    EXPECT_EQ(password, "secret");
    EXPECT_EQ(zip_.ZipFilename, SetupArchivePath().string()) << "read through the zip control";
    EXPECT_EQ(GFunAry_ReadStartFile(&zip_),
              (std::array<std::string, 6>{"db.example", "acct", "pw", "", "1433", "8080"}));
    EXPECT_EQ(zip_.ZipFilename, StartArchivePath().string());
    EXPECT_FALSE(fs::exists(ExtractionFolder() / "qvsetup.ini"));
    EXPECT_FALSE(fs::exists(ExtractionFolder() / "qvstart.ini"));
    EXPECT_TRUE(prompter_->Messages().empty());
}

// The byte halfway through the data of the archive's first entry, flipped.
void FlipADataByte(std::string& bytes) {
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t data_at = 30 + u16(26) + u16(28);
    const std::size_t central = bytes.find(std::string("PK\x01\x02", 4));
    bytes[(data_at + central) / 2] ^= 0x20;
}

TEST_F(CredentialArchives, FailedReadingsAreReportedAsBefore) {
    const std::string failed = "解壓取帳密失敗- 空的帳密或解密失敗";
    struct Case {
        std::string what;
        void (*change)(std::string& bytes);
        bool other_entry;    // the archive holds another ini file than the one asked for
        std::string prompt;  // the one message box, or none
    };
    const auto keep = [](std::string&) {};
    const Case cases[] = {
        {"the ini file absent", keep, true, ""},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }, false,
         "錯誤'669'：下載檔案解壓縮失敗(503)，請聯絡Drevona人員！"},
        {"no archive at all", [](std::string& b) { b = "[Drevona]\r\nUserId=acct\r\n"; }, false,
         "錯誤'669'：下載檔案解壓縮失敗(503)，請聯絡Drevona人員！"},
        // Damaged encrypted data reads as a wrong password.
        {"a flipped data byte", FlipADataByte, false, "錯誤'669'：下載檔案解壓縮失敗(516)，請聯絡Drevona人員！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter_ = std::make_shared<ui::ScriptedPrompter>();
        ui::SetPrompter(prompter_);
        fs::remove(SetupArchivePath());
        if (c.other_entry)
            WriteArchive(SetupArchivePath(), "qvother.ini", SetupArchivePassword(),
                         {{"UserId", "a"}, {"UserPwd", "b"}});
        else
            WriteSetupArchiveFile("acct", "secret");
        std::string bytes = Read(SetupArchivePath());
        c.change(bytes);
        std::ofstream(SetupArchivePath(), std::ios::binary | std::ios::trunc) << bytes;

        std::string account = "keep", password = "keep";
        EXPECT_FALSE(GFunBool_ReadSetupArchive(&zip_, account, password));
        EXPECT_EQ(account, "");
        EXPECT_EQ(password, "");
        EXPECT_EQ(ErrorLog().back(), failed);
        std::vector<std::string> prompts;
        for (const auto& message : prompter_->Messages()) prompts.push_back(message.prompt);
        EXPECT_EQ(prompts, c.prompt.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.prompt});
    }
}

TEST_F(CredentialArchives, ArchiveWordsAreSettingsAndAnotherWordCannotOpenTheArchive) {
    WriteSetupArchiveFile("acct", "secret");
    settings::SaveSetting("QvLink", "Connection", "SetupArchiveWord", "ANOTHER");
    std::string account, password;
    EXPECT_FALSE(GFunBool_ReadSetupArchive(&zip_, account, password));
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt, "錯誤'669'：下載檔案解壓縮失敗(516)，請聯絡Drevona人員！");
    EXPECT_EQ(ErrorLog().back(), "解壓取帳密失敗- 空的帳密或解密失敗");
    // Re-written with the new word, it opens again.
    WriteSetupArchiveFile("acct", "secret");
    EXPECT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
}

TEST_F(CredentialArchives, SetupArchiveWithoutTheZipControlIsLoggedNotRaised) {
    WriteSetupArchiveFile("acct", "secret");
    std::string account, password;
    EXPECT_FALSE(GFunBool_ReadSetupArchive(nullptr, account, password));
    EXPECT_EQ(ErrorLog().back().rfind("解壓取帳密失敗-解壓縮檔案失敗-", 0), 0u);
}

TEST_F(CredentialArchives, WrittenSetupArchiveReadsBack) {
    WriteSetupArchive("writer", "p;w=x");
    std::string account, password;
    EXPECT_TRUE(GFunBool_ReadSetupArchive(&zip_, account, password));
    EXPECT_EQ(account, "writer");
    EXPECT_EQ(password, "p;w=x");
}

TEST_F(CredentialArchives, ExplicitServerAccountDefaultsAndSettings) {
    EXPECT_EQ(FunExplicitServerAccount().account, "pcxgikf");
    EXPECT_EQ(FunExplicitServerAccount().password, "4093");
    settings::SaveSetting("QvLink", "Connection", "ExplicitServerAccount", "ops");
    settings::SaveSetting("QvLink", "Connection", "ExplicitServerPassword", Crypt().Fun加密("s3cret", false));
    EXPECT_EQ(FunExplicitServerAccount().account, "ops");
    EXPECT_EQ(FunExplicitServerAccount().password, "s3cret");
}

}  // namespace
}  // namespace qv::foundation
