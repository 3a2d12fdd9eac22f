#include "foundation/connection_chain.h"

#include <filesystem>
#include <system_error>

#include "foundation/cipher.h"
#include "foundation/connection_settings.h"
#include "foundation/connection_strings.h"
#include "foundation/credential_archives.h"
#include "foundation/logs.h"
#include "foundation/request_context.h"
#include "foundation/settings_stores.h"
#include "foundation/waits.h"
#include "platform/ado/connection_string.h"
#include "platform/ado/provider.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/screen.h"
#include "platform/vb/text.h"

namespace qv::foundation {
namespace fs = std::filesystem;
namespace {

// What one connection attempt remembers.
struct Attempts {
    bool connected = false;
    std::string last_string;  // the last connection string tried

    bool Try(const std::string& connection_string) {
        last_string = connection_string;
        connected = FunBool_OpenConnection(connection_string);
        return connected;
    }
};

// The given servers with each port, then with the named instance.
void TryGivenServers(const std::string& server, const std::string& password, const std::string& account,
                     const std::string& database, const std::string& port, Attempts& attempts) {
    const std::vector<std::string> servers = vb::Split(server, "|");
    const std::string link = ReadClientData("serverlink");
    const std::vector<std::string> ports = port.empty() ? std::vector<std::string>{""} : vb::Split(port, "|");
    for (const auto& s : servers) {
        GFun_SleepEvents(1);
        for (const auto& p : ports) {
            const std::string target = s + link + (p.empty() ? "" : "," + p);
            if (attempts.Try(GFunStr_BuildConnectString(account, password, database, target))) return;
            // The embedded database has no named instance: tried as one, it would be sought on a network
            // server, whose refusal would stand in the logs in place of the file's own reason.
            if (s == ado::kEmbeddedServer) continue;
            const std::string instance = link.empty() ? std::string(kNamedInstance) : "";
            if (attempts.Try(GFunStr_BuildConnectString(account, password, database, s + instance))) {
                SaveClientData("serverlink" + Context().AccessMode, instance);
                return;
            }
        }
    }
}

// QvLink.ini, QvLink1.ini, QvLink2.ini … in the log folder, until one is missing or one connects.
void TryLocalConnectionFiles(Attempts& attempts) {
    const std::string& log_dir = Context().LogDir;
    if (log_dir.empty()) return;
    int n = 0;
    fs::path file = fs::path(log_dir) / "QvLink.ini";
    std::error_code error;
    while (fs::exists(file, error) && !attempts.connected) {
        std::string path = file.string();
        const auto value = [&](const char* key) { return FunStr_GetIniValue("TYPE", key, path); };
        const std::string tls12 = value("TLS12");
        const std::string ip = value("SRVIP");
        const std::string port = value("SRVPORT");
        // The account is enciphered once here.
        std::int16_t key_number = 0;
        const std::string account = Crypt().Fun解密(value("SRVID"), key_number);
        const std::string password = Crypt().Fun解密(value("SRVPW"), key_number);
        const std::string target = ip + (port.empty() ? "" : "," + port);
        const std::string connection_string =
            tls12 == "1" ? SqlNcli11ConnectString(account, password, kLocalFileDatabase, target)
                         : SqlOleDbConnectString(account, password, kLocalFileDatabase, target);
        Sub_Log("將使用'" + path + "'連線進行連線", log_dir, 3);
        attempts.Try(connection_string);
        Sub_Log(std::string(">> 連線：") + (attempts.connected ? "True" : "False"), log_dir, 3);
        ++n;
        file = fs::path(log_dir) / ("QvLink" + std::to_string(n) + ".ini");
    }
}

std::string FailureMessage(const std::string& port) {
    if (IsLanMode()) return "主機未開機或無法連接至主機，請洽系統管理人員！";
    std::string message = "無法連接至遠端的伺服器，請確認您的網路連線正常後，\r\n且防火牆正確設定讓本程式可與遠端連線";
    if (!port.empty()) message += "(請開啟Port  " + port + ")";
    return message + "，\r\n再重新啟動本程式。";
}

}  // namespace

ConnectResult GFunAry_ConnectServer(const std::string& server, const std::string& password, const std::string& account,
                                    const std::string& database, bool remember, const std::string& alias,
                                    const std::string& port, zip::ZipControl* zip, bool retried, std::string& message) {
    ConnectResult result{server, account, password, alias, port};
    if (server.empty()) return result;
    ui::SetScreenMousePointer(ui::kHourglass);

    Attempts attempts;
    if (!password.empty() && !account.empty()) {
        TryGivenServers(server, password, account, database, port, attempts);
    } else {
        Sub_ErrorLog("SQL帳號或密碼為空");
    }
    if (!attempts.connected) TryLocalConnectionFiles(attempts);
    Sub_Log("連線：" + ado::RedactPassword(attempts.last_string), Context().LogDir, 3);

    if (!attempts.connected) {
        ui::Yield();
        ui::SetScreenMousePointer(ui::kDefaultPointer);
        if (StartArchivePresent() && IsLanMode() && !retried) {
            const std::array<std::string, 6> values =
                zip == nullptr ? std::array<std::string, 6>{} : GFunAry_ReadStartFile(zip);
            return GFunAry_ConnectServer(values[0], values[2], values[1], database, true, values[3], values[4], zip,
                                         true, message);
        }
        message = FailureMessage(port);
        return {"", account, password, alias, port};
    }

    if (remember && StartArchivePresent()) {
        const std::string& mode = Context().AccessMode;
        SaveClientData("servername" + mode, result[0]);
        if (!IsLanMode()) SaveClientData("serverip", result[3]);
        SaveClientData("UserId" + mode, result[1]);
        SaveClientData("UserPwd" + mode, result[2]);
        SaveClientData("UserPort" + mode, result[4]);
        SaveClientData("IISPort" + mode, Context().IisPort);
    }
    ui::SetScreenMousePointer(ui::kDefaultPointer);
    return result;
}

}  // namespace qv::foundation
