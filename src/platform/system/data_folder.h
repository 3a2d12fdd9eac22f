// The data folder of the system (settings, logs, the sample database): $QVLINK_HOME, else
// $XDG_DATA_HOME/qvlink, else ~/.local/share/qvlink. Read afresh on every call; any thread.
#pragma once

#include <filesystem>

namespace qv::platform {

// The data folder as the environment names it now; it is not created here.
std::filesystem::path DataFolder();

// The user's home folder: $HOME, else the account's home, else the temporary folder.
std::filesystem::path HomeFolder();

// The data folder, created (with its parents) when it does not exist yet.
std::filesystem::path EnsureDataFolder();

}  // namespace qv::platform
