#include "foundation/connection_strings.h"

#include "foundation/connection_settings.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/system_errors.h"
#include "platform/ado/connection.h"
#include "platform/ado/connection_string.h"
#include "platform/settings/vb_settings.h"
#include "platform/system/thread_state.h"
#include "platform/vb/conversions.h"

namespace qv::foundation {
namespace {

std::string Format(std::initializer_list<std::pair<std::string_view, std::string_view>> items) {
    ado::ConnectionString connection;
    for (const auto& [key, value] : items) connection.items.emplace_back(key, value);
    // The chain builds the same string call after call, and formatting gives the same text for the same items.
    return LastMadeFor(connection.items, [&](const auto&) { return ado::FormatConnectionString(connection); });
}

}  // namespace

ConnectionStringState& ConnectionStrings() {
    return ThreadState<ConnectionStringState>();
}

bool FunBool_OpenConnection(std::string_view connection_string) {
    auto& runner = QueryRunner();
    Sub_CloseConnection(runner.Conn);
    try {
        auto connection = ado::Connection::Create();
        connection->SetConnectionTimeout(kConnectionTimeoutSeconds);
        connection->SetCursorLocation(ado::adUseClient);
        connection->SetCommandTimeout(kCommandTimeoutSeconds);
        connection->Open(connection_string);
        runner.Conn = connection;
        return true;
    } catch (...) {
        Sub_ErrorLog(DescriptionOfSystemError());
        Sub_ErrorLog("connection exception=" + ado::RedactPassword(connection_string));
        return false;
    }
}

std::string SqlNcli11ConnectString(std::string_view account, std::string_view password, std::string_view database,
                                   std::string_view server) {
    return Format({{"Provider", "SQLNCLI11"},
                   {"DataTypeCompatibility", "80"},
                   {"UID", account},
                   {"PWD", password},
                   {"Database", database},
                   {"Server", server}});
}

std::string SqlOleDbConnectString(std::string_view account, std::string_view password, std::string_view database,
                                  std::string_view server) {
    return Format({{"Provider", "SQLOLEDB.1"},
                   {"Password", password},
                   {"Persist Security Info", "False"},
                   {"User ID", account},
                   {"Initial Catalog", database},
                   {"Data Source", server}});
}

std::string GFunStr_BuildConnectString(std::string_view account, std::string_view password, std::string_view database,
                                       std::string_view server) {
    auto& state = ConnectionStrings();
    state.UseTls12 = IsLanMode() ? FunBool_OnlyTls12() : false;
    return state.UseTls12 ? SqlNcli11ConnectString(account, password, database, server)
                          : SqlOleDbConnectString(account, password, database, server);
}

bool FunBool_OnlyTls12() {
    const std::string stored = settings::GetSetting(kDrevonaApp, kClientDataSection, "Only_TLS1.2", "0");
    const bool value = vb::CBool(vb::Variant(stored));
    ConnectionStrings().UseTls12 = value;
    return value;
}

}  // namespace qv::foundation
