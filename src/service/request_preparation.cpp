// Request preparation and the log folder of each call (see request_preparation.h). Client's thread; it
// writes this thread's request context, connection, client options and permission list.
#include "service/request_preparation.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "catalogue/catalogue_state.h"
#include "catalogue/kept_catalogue.h"
#include "catalogue/stock_list.h"
#include "conditions/advanced_query_options.h"
#include "foundation/cipher.h"
#include "foundation/component_folder.h"
#include "foundation/connection_chain.h"
#include "foundation/connection_clock.h"
#include "foundation/connection_settings.h"
#include "foundation/credential_archives.h"
#include "foundation/local_time.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/scratch_tables.h"
#include "foundation/settings_stores.h"
#include "foundation/sysdata_read_ahead.h"
#include "foundation/ui_helpers.h"
#include "foundation/web_access.h"
#include "platform/ado/provider.h"
#include "platform/settings/registry.h"
#include "platform/settings/vb_settings.h"
#include "platform/system/path_watch.h"
#include "platform/system/system_info.h"
#include "platform/system/thread_state.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/text.h"
#include "screening/screening_options.h"
#include "service/client_options.h"
#include "service/request_context.h"
#include "service/usage_records.h"
#include "windows/splash_window.h"
#include "wizard/wizard_client_options.h"

namespace qv::service {
namespace {

using foundation::AddTrace;

std::string Decoded(std::string_view stored) {
    std::int16_t key_number = 0;
    return foundation::Crypt().Fun解密(stored, key_number);
}

zip::ZipControl* SplashZip() {
    return &windows::frmSplash::Default().XceedZip1();
}

// The settings rows a preparation reads after the environment's load, in the order it reads them: the quote
// news, the server time, the quote's switch and time, the main table. (The download style is read while the
// splash form's timer may tick, and so on its own.)
constexpr foundation::SysDataKey kPreparationSettings[] = {
    {"QvQuote", "TYPE", "News"}, {"DrevonaServer", "TYPE", "TIME"},      {"QvQuote", "TYPE", "Do"},
    {"QvQuote", "TYPE", "TIME"}, {"DrevonaServer", "TYPE", "MainTable"},
};

// The last look of this thread at the folder of the component's logs.
struct LogFolderLook {
    platform::KeptLook<bool> is_folder;
};

// Makes `folder`, and the folders it is in, when it is not a folder yet: on nearly every call it is, which
// the last look tells while nothing changed it.
void EnsureFolder(const std::string& folder) {
    const auto look = [](const std::filesystem::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    };
    if (platform::LookAgainIfChanged(ThreadState<LogFolderLook>().is_folder, folder, platform::Watched::Entry, look))
        return;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

// Whether a read of the preparation so far met a damaged or unreadable database file (or a full disk), the
// fault then put in the trace. Settings, catalogue or permissions read so would be taken as absent, and
// absent ones grant more (a hidden table shown): the call ends there instead, the file's fault logged.
bool EndedOnFileFault() {
    const std::string& fault = foundation::QueryRunner().StorageFault;
    if (fault.empty()) return false;
    AddTrace("錯誤 " + fault);
    return true;
}

// The leading number of `text` written as text, "0" when it does not start with one (VB's Val).
std::string LeadingNumberText(const std::string& text) {
    return vb::CStr(vb::Variant(vb::Val(text)));
}

}  // namespace

std::string FunStr_RegRead(std::string_view key_path, std::string_view value_name) {
    try {
        return settings::ReadRegistry(std::string(key_path) + std::string(value_name)).value_or("");
    } catch (const std::exception&) {
        return {};
    }
}

void Sub_InitLogFolder() {
    auto& context = Context();
    const std::string program = FunStr_RegRead(kAppPathsKey, "");
    if (!program.empty()) {
        const auto last = program.find_last_of("\\/");
        context.LogDir = last == std::string::npos ? std::string() : program.substr(0, last + 1);
        for (int i = 0; i < 2; ++i)
            if (!context.LogDir.empty() && (context.LogDir.back() == '\\' || context.LogDir.back() == '/'))
                context.LogDir.pop_back();
    } else {
        context.LogDir = LastMadeFor(platform::Environ("APPDATA"), [](const std::string& application_data) {
            return (std::filesystem::path(application_data) / foundation::kComponentName).string();
        });
        // The component's folder under the application data is made here, so its logs have a place.
        EnsureFolder(context.LogDir);
    }
    foundation::Sub_Log("使用路徑=" + context.LogDir, context.LogDir, 0);
    foundation::Sub_PurgeOldLogs(context.LogDir);
}

std::string FunStr_ConnectServer(const std::string& server, const std::string& password, const std::string& account,
                                 const std::string& database, const std::string& alias, const std::string& port) {
    std::string message;
    const foundation::ConnectResult result = foundation::GFunAry_ConnectServer(
        server, password, account, database, true, alias, port, SplashZip(), false, message);
    if (result[0].empty()) return message;
    auto& context = Context();
    if (result[4] == context.UserPort && result[0] == context.ServerName) return message;
    context.ServerName = result[0];
    context.ServerAlias = result[3];
    context.DbAccount = result[1];
    context.DbPassword = result[2];
    context.UserPort = result[4];
    return message;
}

namespace {

// Sub_LoadEnvironment, whose queries after the connect read in `snapshot`, begun there on the connection: the
// caller may go on reading in it.
void LoadEnvironment(bool ap_auth, std::string& message, std::optional<foundation::ReadSnapshot>& snapshot) {
    auto& context = Context();
    AddTrace("準備 讀取機碼取得伺服器電腦名稱");
    context.ServerName = foundation::ReadClientData("servername" + context.AccessMode);
    context.UserPort = foundation::ReadClientData("UserPort" + context.AccessMode);
    context.IisPort = foundation::ReadClientData("IISPort" + context.AccessMode);
    AddTrace("完成 讀取機碼取得伺服器電腦名稱");
    if (context.IisPort.empty() || context.ServerName.empty()) {
        AddTrace("準備 解檔取出伺服器電腦名稱資料");
        const auto values = foundation::GFunAry_ReadStartFile(SplashZip());
        AddTrace("完成 解檔取出伺服器電腦名稱資料");
        if (context.ServerName.empty()) {
            context.ServerName = values[0];
            context.UserPort = values[4];
        }
        if (context.IisPort.empty()) context.IisPort = LeadingNumberText(values[5]);
    }
    AddTrace("準備 讀取機碼取得Proxy伺服器資料");
    AddTrace("完成 讀取機碼取得Proxy伺服器資料");
    if (!context.ServerName.empty()) {
        // The embedded database has no application server whose page hands out the account: it is in the
        // setup archive, and asking the page would only log its failure.
        if (!ap_auth || context.ServerName == ado::kEmbeddedServer) {
            foundation::GFunBool_ReadSetupArchive(SplashZip(), context.DbAccount, context.DbPassword);
        } else if (foundation::Fun_FetchDbAccountFromWeb(context.DbAccount, context.DbPassword)) {
            std::error_code ignored;
            std::filesystem::remove(foundation::SetupArchivePath(), ignored);
        } else {
            AddTrace("準備 解檔取出帳密");
            foundation::GFunBool_ReadSetupArchive(SplashZip(), context.DbAccount, context.DbPassword);
            AddTrace("完成 解檔取出帳密");
        }
    }
    ui::Yield();
    AddTrace("準備 更改伺服器名稱");
    message = FunStr_ConnectServer(context.ServerName, context.DbPassword, context.DbAccount,
                                   std::string(kMainDatabase), context.ServerAlias, context.UserPort);
    AddTrace("完成 更改伺服器名稱");
    snapshot.emplace();
    ui::Yield();
    if (foundation::IsLanMode()) {
        context.AdminName = "\\管理者";
        context.ComputerName = vb::UCase(foundation::GFunStr_ComputerName());
        context.DownLoadStyle = foundation::GFunStr_GetSysData("DrevonaServer", "TYPE", "DownLoadStyle", "");
    }
    ui::Yield();
    context.ServerTime = foundation::FunStr_ServerNow();
    foundation::TagNewCall();
    ui::Yield();
    context.AdminConfirmed = false;
    if (ui::DefaultInstance<windows::frmSplash>::Exists()) windows::frmSplash::Default().Unload();
}

}  // namespace

void Sub_LoadEnvironment(bool ap_auth, std::string& message) {
    std::optional<foundation::ReadSnapshot> snapshot;
    LoadEnvironment(ap_auth, message, snapshot);
}

bool FunBool_PrepareRequest(const std::string& kind, const std::string& /*prefix*/, bool ap_auth,
                            const std::string& explicit_server) {
    auto& context = Context();
    // The environment's queries after the connect, the options kept in the database, the catalogue and the
    // usage table are read in one snapshot, which the usage record's write ends.
    std::optional<foundation::ReadSnapshot> snapshot;
    // The settings rows read from the client options to the main table come from one statement; nothing is
    // written in between.
    std::optional<foundation::SysDataReadAhead> settings_rows(kPreparationSettings);
    foundation::QueryRunner().StorageFault.clear();
    RestartTrace("準備 取得本機呼叫遠端主機方式");
    context.AccessMode = settings::GetSetting(foundation::kDrevonaApp, "ClientOptions", "本機上次呼叫遠端主機方式", "");
    AddTrace("完成 取得本機呼叫遠端主機方式");
    AddTrace("準備 取得連接字串及本機資料");
    std::string message;
    if (!explicit_server.empty()) {
        const foundation::ExplicitServerAccount account = foundation::FunExplicitServerAccount();
        context.ServerName = explicit_server;
        context.DbAccount = account.account;
        context.DbPassword = account.password;
        context.AdminName = "\\管理者";
        message = FunStr_ConnectServer(explicit_server, context.DbPassword, context.DbAccount,
                                       std::string(kMainDatabase), std::string(), std::string());
        if (!message.empty()) {
            AddTrace("錯誤 " + message);
            return false;
        }
        context.ServerTime = vb::GeneralDateText(foundation::NowSerial());
        foundation::TagNewCall();
    } else {
        LoadEnvironment(ap_auth, message, snapshot);
        if (!message.empty()) {
            AddTrace("錯誤 " + message);
            return false;
        }
    }
    AddTrace("完成 取得連接字串及本機資料");
    ui::Yield();
    AddTrace("準備 讀出本機登錄檔資料");
    if (!snapshot) snapshot.emplace();
    Sub_ReadClientOptions();
    screening::ScreeningOptions() = {ClientOptions().AdvancedFilterPeriodRule, ClientOptions().UseCache};
    conditions::AdvancedQueryOptions() = {ClientOptions().IndexAutoRecalcDailyIndex,
                                          ClientOptions().IndexAutoRecalcMonthlyRevenue,
                                          ClientOptions().IndexAutoRecalcQuarterlyReport,
                                          ClientOptions().IndexAutoRecalcDailyChips,
                                          ClientOptions().DateWithSlashes,
                                          ClientOptions().CustomReportDatesAscending,
                                          ClientOptions().SingleCompareDatesAscending};
    wizard::ClientOptionsOfWizard() = {ClientOptions().DefaultBacktestDays, ClientOptions().SaveDecisionRecords};
    AddTrace("完成 讀出本機登錄檔資料");
    ui::Yield();
    context.MainTable = Decoded(foundation::GFunStr_GetSysData("DrevonaServer", "TYPE", "MainTable", ""));
    settings_rows.reset();
    if (EndedOnFileFault()) return false;
    AddTrace("準備 取得產生表格資料定義表資料");
    auto& catalogue = catalogue::Catalogue();
    catalogue.DelayedDailyClose = ClientOptions().DelayedDailyClose;
    catalogue.DelayedIndicators = ClientOptions().DelayedIndicators;
    catalogue::StockLists().StockNameLanguage = ClientOptions().StockNameLanguage;
    screening::ScreeningOptions().MultiPeriodDecimals = ClientOptions().MultiPeriodDecimals;
    screening::ScreeningOptions().AdvancedQueryAscending = ClientOptions().AdvancedQueryAscending;
    bool lazy_field_lists = true;
    std::string caller_name = "QvLink";
    // One reading of the catalogue rows serves the catalogue and the permission list.
    const bool with_permissions = kind == "5" || kind == "1";
    catalogue::Sub_LoadCallCatalogue(lazy_field_lists, caller_name, with_permissions);
    AddTrace("完成 取得產生表格資料定義表資料");
    if (with_permissions) {
        AddTrace("準備 取得表格權限");
        AddTrace("完成 取得表格權限");
    }
    if (EndedOnFileFault()) return false;
    ui::Yield();
    AddTrace("準備 新增使用次數table資料");
    Sub_WriteUsageRecord("QvLink6", context.ComputerName, "", "");
    AddTrace("完成 新增使用次數table資料");
    return true;
}

}  // namespace qv::service
