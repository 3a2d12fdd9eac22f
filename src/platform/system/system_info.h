// What the system asks of the machine and the process: the computer name, environment variables, the
// folder and file name of the loaded library (App.Path, App.EXEName). Any thread; nothing is cached.
#pragma once

#include <string>
#include <string_view>

namespace qv::platform {

// The computer's name in the case the system gives: $QVLINK_COMPUTERNAME when set and not empty (tests
// and machines that want another identity), else the host name. The empty text when neither is there.
std::string ComputerName();

// The login name of the user running the process; the empty text when it cannot be found.
std::string UserName();

// The value of an environment variable; names are matched exactly first, then ignoring letter case as
// Windows does. The Windows variables the system reads have stand-ins when the environment lacks them:
// APPDATA (the data folder), COMPUTERNAME, USERNAME, USERPROFILE (home), TEMP and TMP. Otherwise the
// empty text.
std::string Environ(std::string_view name);

// The folder of the loaded qvlink library (or of the program the code is linked into), without a
// trailing separator.
std::string AppPath();

// The file name of the loaded library or program without folder, "lib" prefix and extension
// ("libqvlink.so.0" gives "qvlink").
std::string ExeName();

}  // namespace qv::platform
