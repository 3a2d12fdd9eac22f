// The two kinds of error the library raises: a VB run-time error inside the library, and the error a
// client sees when a member of a public class fails with an error nothing handled.
#pragma once

#include <stdexcept>
#include <string>

namespace qv::vb {

// A VB run-time error: its number (13 type mismatch, 6 overflow, 9 subscript out of range …) and text.
struct Error : std::runtime_error {
    Error(int number, std::string description)
        : std::runtime_error(description), number(number), description(std::move(description)) {}
    int number;
    std::string description;
};

// VB's own description of run-time error `number` ("Type mismatch" for 13 …); numbers VB does not
// describe give "Application-defined or object-defined error".
std::string ErrorDescription(int number);

// Raises VB's run-time error `number` with VB's own description of it.
[[noreturn]] void Raise(int number);

}  // namespace qv::vb

namespace qv {

// An error leaving a member of a public class, as a COM client would see it.
struct ComError : std::runtime_error {
    ComError(long number, std::string description)
        : std::runtime_error(description), number(number), description(std::move(description)) {}
    long number;
    std::string description;
};

}  // namespace qv
