// Reading and writing OLE DB connection strings ("Provider=…;Data Source=…;Password='a;b'") and hiding the
// password for logs. Pure functions; safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/ado/provider.h"

namespace qv::ado {

// Keys are trimmed and keep their order; "==" in a key stands for "="; values are trimmed unless quoted
// with ' or " (a doubled quote inside stands for one); a key given twice keeps its last value.
// A malformed text raises ado::Error with ADO's description of a bad initialization string.
ConnectionString ParseConnectionString(std::string_view text);

// The reverse: values that hold ";", "=", quotes or blanks at either end are quoted, so a value never
// starts a new key. A key that cannot be written (empty, or holding ";") raises ado::Error.
std::string FormatConnectionString(const ConnectionString& connection_string);

// `text` with the value of every Password / PWD key replaced by "***", the rest unchanged. A malformed
// text loses everything after the first password key.
std::string RedactPassword(std::string_view text);

}  // namespace qv::ado
