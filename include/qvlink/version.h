// The version of libqvlink.so.
#pragma once

#define QV_VERSION_TEXT "0.1.0"

namespace qv {

// Major.minor.revision of this library.
const char* LibraryVersion();

}  // namespace qv
