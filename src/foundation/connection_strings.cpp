#include "foundation/connection_strings.h"

#include <array>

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
    return ado::FormatConnectionString(connection);
}

// The values a connection string of one provider is made of. The chain builds the same string call after
// call, and formatting gives the same text for the same values: the text is kept for the last ones.
using ConnectValues = std::array<std::string, 4>;

ConnectValues ValuesOf(std::string_view account, std::string_view password, std::string_view database,
                       std::string_view server) {
    return {std::string(account), std::string(password), std::string(database), std::string(server)};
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
    return LastMadeFor(ValuesOf(account, password, database, server), [](const ConnectValues& v) {
        return Format({{"Provider", "SQLNCLI11"},
                       {"DataTypeCompatibility", "80"},
                       {"UID", v[0]},
                       {"PWD", v[1]},
                       {"Database", v[2]},
                       {"Server", v[3]}});
    });
}

std::string SqlOleDbConnectString(std::string_view account, std::string_view password, std::string_view database,
                                  std::string_view server) {
    return LastMadeFor(ValuesOf(account, password, database, server), [](const ConnectValues& v) {
        return Format({{"Provider", "SQLOLEDB.1"},
                       {"Password", v[1]},
                       {"Persist Security Info", "False"},
                       {"User ID", v[0]},
                       {"Initial Catalog", v[2]},
                       {"Data Source", v[3]}});
    });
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
