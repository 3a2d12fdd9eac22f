// A fresh data folder for the connection chain: the component folder and the log folder are the test's
// own QVLINK_HOME; a server opener that records every server target asked for and lets only chosen
// targets through (onto the test's embedded database); and builders of real, password-protected
// start and setup archives. One per test, on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "error_log.h"
#include "foundation/cipher.h"
#include "foundation/credential_archives.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/ado/provider_openers.h"
#include "platform/settings/profile_file.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/system/thread_state.h"
#include "platform/vb/text.h"
#include "platform/zip/zip_control.h"
#include "support/temp_home.h"

namespace qv::foundation::testing {

class ChainFixture : public ::testing::Test {
protected:
    ChainFixture() {
        ResetThreadState();
        // Empty database files where the embedded provider looks by default and where servers are sent.
        sqlite::CreateDatabaseFiles(home_.path() / "database");
        Context().LogDir = home_.path().string();
        replaced_opener_ = ado::SetServerProviderOpener([this](const ado::ConnectionString& connection) {
            std::string target = connection.Get("Data Source");
            if (target.empty()) target = connection.Get("Server");
            targets_.push_back(target);
            strings_.push_back(connection);
            if (!answering_.count(target)) throw ado::ProviderError("[ODBC] Server '" + target + "' does not answer.");
            ado::ConnectionString embedded = connection;
            embedded.items.emplace_back("Database Folder", (home_.path() / "database").string());
            return sqlite::OpenEmbeddedProvider(embedded);
        });
    }
    ~ChainFixture() override {
        ado::SetServerProviderOpener(std::move(replaced_opener_));
        Sub_CloseConnection(QueryRunner().Conn);
        ResetThreadState();
    }

    // Server targets that open (onto the embedded database).
    void Answer(const std::string& target) { answering_.insert(target); }

    // Every target asked for, in order.
    const std::vector<std::string>& Targets() const { return targets_; }
    const std::vector<ado::ConnectionString>& Strings() const { return strings_; }

    const std::filesystem::path& Home() const { return home_.path(); }

    std::string Read(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The messages of the error log beside the component, in order.
    std::vector<std::string> ErrorLog() const { return ErrorLogMessages(home_.path()); }

    // Every level log under the log folder, concatenated.
    std::string LevelLogs() const {
        std::string all;
        const auto folder = home_.path() / "QvLink_LOG";
        if (!std::filesystem::exists(folder)) return all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) all += Read(entry.path());
        }
        return all;
    }

    // A password-protected archive in the component folder holding one ini file whose section "Drevona"
    // has `values` (enciphered twice, as the maker writes them), encrypted by `encryption`.
    void WriteArchive(const std::filesystem::path& archive, const std::string& ini_name, const std::string& password,
                      const std::vector<std::pair<std::string, std::string>>& values,
                      zip::Encryption encryption = zip::Encryption::kTraditional) {
        const auto staging = home_.path() / "staging";
        std::filesystem::create_directories(staging);
        const std::string ini = (staging / ini_name).string();
        for (const auto& [key, value] : values) {
            ASSERT_TRUE(settings::WritePrivateProfileString("Drevona", key, EncodeArchiveValue(value), ini));
        }
        zip::ZipControl control;
        control.ZipFilename = archive.string();
        control.BasePath = staging.string();
        control.FilesToProcess = ini_name;
        control.EncryptionPassword = password;
        control.EncryptionMethod = encryption;
        ASSERT_EQ(control.Zip(), zip::kSuccess);
        std::filesystem::remove_all(staging);
    }

    void WriteStartArchive(const std::string& server, const std::string& account, const std::string& password,
                           const std::string& port, const std::string& web_port,
                           zip::Encryption encryption = zip::Encryption::kTraditional) {
        WriteArchive(StartArchivePath(), "qvstart.ini", StartArchivePassword(),
                     {{"UserName", server},
                      {"UserId", account},
                      {"UserPwd", password},
                      {"UserPort", port},
                      {"IISPort", web_port}},
                     encryption);
    }

    void WriteSetupArchiveFile(const std::string& account, const std::string& password,
                               zip::Encryption encryption = zip::Encryption::kTraditional) {
        WriteArchive(SetupArchivePath(), "qvsetup.ini", SetupArchivePassword(),
                     {{"UserId", account}, {"UserPwd", password}}, encryption);
    }

    // A local connection file in the log folder, its account enciphered once.
    void WriteLocalFile(const std::string& name, const std::string& tls12, const std::string& ip,
                        const std::string& port, const std::string& id, const std::string& pw) {
        const std::string file = (home_.path() / name).string();
        settings::WritePrivateProfileString("TYPE", "TLS12", tls12, file);
        settings::WritePrivateProfileString("TYPE", "SRVIP", ip, file);
        settings::WritePrivateProfileString("TYPE", "SRVPORT", port, file);
        settings::WritePrivateProfileString("TYPE", "SRVID", Crypt().Fun加密(id, false), file);
        settings::WritePrivateProfileString("TYPE", "SRVPW", Crypt().Fun加密(pw, false), file);
    }

private:
    qv::testing::TempHome home_;
    std::set<std::string> answering_;
    std::vector<std::string> targets_;
    std::vector<ado::ConnectionString> strings_;
    ado::ProviderOpener replaced_opener_;  // the server opener the fixture stands in for
};

}  // namespace qv::foundation::testing
