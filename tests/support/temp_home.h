// A fresh, empty QVLINK_HOME for one test: made on construction, removed with everything in it on
// destruction, the previous value of the variable restored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv::testing {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};

// The folder of the checked-in fixtures (tests/data).
std::filesystem::path TestDataFolder();

}  // namespace qv::testing
