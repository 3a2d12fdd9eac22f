// The error log the component writes beside itself (qvlink.log in the test's home), read back as its
// messages. Pure; safe on any thread.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vb/text.h"

namespace qv::foundation::testing {

// The messages of the error log in `home`, in order: each line's text after its "]--".
inline std::vector<std::string> ErrorLogMessages(const std::filesystem::path& home) {
    std::ifstream in(home / "qvlink.log", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> messages;
    for (const auto& line : vb::Split(text, "\r\n")) {
        const auto at = line.find("]--");
        if (at != std::string::npos) messages.push_back(line.substr(at + 3));
    }
    return messages;
}

}  // namespace qv::foundation::testing
