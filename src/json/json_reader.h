// The JSON reader: reads a JSON text into dictionaries (objects: exact keys, insertion order kept) and
// collections (lists, positions 1 to count) with text, decimal, Boolean and Null leaves. It is lenient
// (single-quoted texts, bare keys, comments, parentheses, optional commas) and never raises: problems
// are collected as CR LF-terminated lines in this thread's JsonErrors, and the caller gets what was read
// up to the problem. One state per thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "qvlink/variant.h"

namespace qv::json {

struct JsonState {
    std::string JsonErrors;  // the error lines of the last read; "Invalid JSON" alone for no container
};
JsonState& Json();  // this thread's state

// Containers nested deeper than this end the read with one error line ("Out of stack space: …") per level.
inline constexpr int kMaxJsonNesting = 512;
// The smallest stack of a client thread that reads JSON: nesting is read without recursion, so a read of
// any text, and the dropping of what it returned (which goes down the nesting), fits a thread with this
// much stack.
inline constexpr std::size_t kSmallestClientStack = 64 * 1024;

// Reads the top-level object or list of `text` (UTF-8): a vb::Dictionary or vb::Collection, or null
// when the text does not begin (after blanks and comments) with "{" or "[". Text after the top-level
// container is ignored. Empties JsonErrors first.
vb::ObjectPtr FunObj_JsonParse(std::string_view text);

// The error lines of the last read on this thread; the read failed when this is not empty.
std::string FunStr_JsonErrors();

}  // namespace qv::json
