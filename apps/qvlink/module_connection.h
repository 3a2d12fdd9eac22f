// The connection of the commands that reach the library's modules directly (list, backtest, wizard): a
// request prepared as every library call prepares itself. Program's thread.
#pragma once

#include <string_view>

namespace qv::app {

// Prepares a request as every library call does. When that fails or leaves no open connection (no
// settings, a damaged database), prints "<command>: the database cannot be reached" and what the host
// knows of the cause, and ends the program with status 3.
void ConnectLikeACall(std::string_view command);

// Prepares a request as ConnectLikeACall does, printing nothing: whether it left an open connection.
bool PreparedLikeACall();

// Drops the scratch tables this process's calls made, for a command that ends normally after them: no
// later call of this process would drop them.
void DropOwnScratchTables();

}  // namespace qv::app
