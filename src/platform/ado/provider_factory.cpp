// Provider choice by Data Source.
#include "platform/ado/provider_factory.h"

#include <mutex>

#include "platform/odbc/odbc_provider.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/vb/ascii.h"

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

}  // namespace

void SetServerProviderOpener(ProviderOpener opener) {
    std::lock_guard lock(Server().mutex);
    Server().opener = std::move(opener);
}

std::unique_ptr<Provider> OpenProvider(const ConnectionString& connection) {
    std::string source(vb::ascii::TrimBlanks(connection.Get("Data Source")));
    // "Server" is the SQLNCLI11 form's name for it.
    if (source.empty()) source = vb::ascii::TrimBlanks(connection.Get("Server"));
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
