// Reads the current row of a catalogue recordset the way the catalogue loaders convert its columns: text
// (Null as the empty text), deciphered text, and flags (Null or empty as False, other values through
// VB's Boolean conversion, which raises on a text that is no Boolean). Used on the caller's thread.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "qvlink/recordset.h"

namespace qv::catalogue {

// A value as text: the empty text for Null or Empty, otherwise CStr.
std::string TextValue(const vb::Variant& value);

// Column names are passed as literals that outlive the reader.
class RecordReader {
public:
    explicit RecordReader(ado::Recordset& recordset) : recordset_(recordset) {}

    bool IsNull(std::string_view column) const;
    std::string Text(std::string_view column) const;
    std::string Deciphered(std::string_view column) const;
    bool Flag(std::string_view column) const;

private:
    // The value of `column` in the current row; the column's position is looked up once per reader.
    const vb::Variant& Value(std::string_view column) const;

    ado::Recordset& recordset_;
    mutable std::unordered_map<std::string_view, long> positions_;
};

}  // namespace qv::catalogue
