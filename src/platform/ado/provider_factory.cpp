// Provider choice by Data Source.
#include "platform/ado/provider_factory.h"

#include <mutex>

#include "platform/odbc/odbc_provider.h"
#include "platform/sqlite/embedded_provider.h"

namespace qv::ado {
namespace {

struct ServerOpener {
    std::mutex mutex;
    ProviderOpener opener;
};

ServerOpener& Server() {
    static ServerOpener server;
    return server;
}

std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void SetServerProviderOpener(ProviderOpener opener) {
    std::lock_guard lock(Server().mutex);
    Server().opener = std::move(opener);
}

std::unique_ptr<Provider> OpenProvider(const ConnectionString& connection) {
    std::string source = Trimmed(connection.Get("Data Source"));
    if (source.empty()) source = Trimmed(connection.Get("Server"));  // the SQLNCLI11 form's name for it
    if (source == kEmbeddedServer) return sqlite::OpenEmbeddedProvider(connection);
    ProviderOpener opener;
    {
        std::lock_guard lock(Server().mutex);
        opener = Server().opener;
    }
    if (!opener) return odbc::OpenOdbcProvider(connection);
    return opener(connection);
}

}  // namespace qv::ado
