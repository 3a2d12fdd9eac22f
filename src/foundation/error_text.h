// The text a failure is logged and shown with: a VB run-time error's own description, else the
// exception's message. Pure; safe on any thread.
#pragma once

#include <exception>
#include <string>

#include "qvlink/errors.h"

namespace qv::foundation {

inline std::string DescriptionOf(const std::exception& error) {
    if (const auto* vb_error = dynamic_cast<const vb::Error*>(&error)) return vb_error->description;
    return error.what();
}

}  // namespace qv::foundation
