// The ODBC module's functions, loaded on first use. Any thread.
#include "platform/odbc/odbc_functions.h"

#include "platform/ado/provider.h"
#include "platform/system/module_loader.h"

namespace qv::odbc {

const OdbcFunctions& Odbc() {
    static const auto loaded = platform::LoadModuleTable<OdbcFunctions>(kOdbcModule, kOdbcEntry);
    if (loaded.table == nullptr)
        throw ado::ProviderError("[ODBC] The ODBC driver manager could not start: " + loaded.failure);
    return *loaded.table;
}

}  // namespace qv::odbc
