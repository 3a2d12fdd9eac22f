// Chooses and opens the provider of a connection: the embedded engine for the Data Source "(embedded)",
// the server provider installed by its module for any other. The installed opener is process-wide: set
// it at start-up, before connections open; opening is safe from any thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/ado/provider.h"

namespace qv::ado {

using ProviderOpener = std::function<std::unique_ptr<Provider>(const ConnectionString&)>;

// Installs the opener for server Data Sources (an empty function removes it).
void SetServerProviderOpener(ProviderOpener opener);

// Opens the provider `connection` names. Throws ProviderError when it cannot.
std::unique_ptr<Provider> OpenProvider(const ConnectionString& connection);

}  // namespace qv::ado
