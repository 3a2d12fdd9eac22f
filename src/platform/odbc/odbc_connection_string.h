// Turning the OLE DB connection string of a server connection into the ODBC connection string of the
// driver that reaches it (FreeTDS by default), with every value braced so no value can add a key.
// Pure functions, apart from reading the environment in DriverFromEnvironment; safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/ado/provider.h"

namespace qv::odbc {

// The keys a driver takes for a connection without a DSN.
enum class OdbcKeySet {
    FreeTds,    // Server, Port, Database, UID, PWD, APP, WSID, TDS_Version, ClientCharset=UTF-8
    SqlServer,  // Microsoft's ODBC Driver for SQL Server: Server=host,port, Database, UID, PWD, APP, WSID
    Sqlite,     // the SQLite ODBC driver: Database=<file named by Data Source>
};

// The driver a server connection goes through: its name in odbcinst.ini and the keys it takes.
struct OdbcDriver {
    std::string name = "FreeTDS";
    OdbcKeySet keys = OdbcKeySet::FreeTds;
    std::string tds_version = "auto";  // FreeTDS only: "auto", "7.4", "7.3", "7.2", "7.1" …
};

// The key set a driver name suggests: a name holding "sqlite" takes the SQLite keys, one holding
// "ODBC Driver" Microsoft's, any other FreeTDS's. Case is ignored.
OdbcKeySet KeySetOfDriver(std::string_view driver_name);

// The driver named by the connection string's "ODBC Driver" key, else by the environment variable
// QVLINK_ODBC_DRIVER, else FreeTDS; its key set from QVLINK_ODBC_KEYS ("freetds", "sqlserver",
// "sqlite") when set, else from its name; the TDS version from "TDS Version" or QVLINK_TDS_VERSION.
OdbcDriver DriverFromEnvironment(const ado::ConnectionString& connection);

// `value` braced for the connection string of a driver with the key set `keys`. Microsoft's driver
// reads "}}" inside braces as one "}". FreeTDS ends a braced value at the first "};" and knows no
// doubling, so its values are braced as they are and one holding "};" or ending in "}" is refused (the
// driver manager, which reads "}}" as one "}", then sees the same value), as is one with characters
// beyond ASCII, which FreeTDS would read in the wrong code page. A value holding a NUL character is
// refused for every driver. A refusal raises ado::ProviderError naming `key`, never the value.
std::string QuoteOdbcValue(std::string_view key, std::string_view value, OdbcKeySet keys);

// The server the connection names, as written: Data Source, or its other names Server, Address, Addr,
// Network Address (for the SQLite driver, the database file).
std::string ServerOf(const ado::ConnectionString& connection);

// The ODBC connection string for `connection` through `driver`; for FreeTDS it ends with ";", which
// FreeTDS needs to read the last braced value without its brace. Data Source "host,port" gives the
// port, "host\instance" the named instance (found by the driver), "(local)" and "." this computer.
// Raises ado::ProviderError when the Data Source names no server.
std::string BuildOdbcConnectionString(const ado::ConnectionString& connection, const OdbcDriver& driver);

// The login time-out in seconds: "Connect Timeout" (or "Connection Timeout", "Timeout"), 15 when not
// given; 0 waits without limit. A value that is no whole number ≥ 0 raises ado::ProviderError.
long LoginTimeoutSeconds(const ado::ConnectionString& connection);

}  // namespace qv::odbc
