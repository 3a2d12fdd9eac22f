// The fields of a table as a kind "1" command selects them: the columns of its view that the field lists
// hold and the custom formula columns the user may see on it, each written as a command writes it (in
// brackets where a bare name would not read as that one name) with its ADO type. Shared by `list fields` and
// by the hint on a failed command that names such a field bare. Program's thread; the modules' connection
// must be open (ConnectLikeACall).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv::app {

struct ListedField {
    std::string name;  // as the table holds it
    int type = 0;      // ADO DataTypeEnum number
};

// The fields of the permitted table `table` (its display name, brackets allowed); none for a table this
// computer may not use or whose view cannot be read.
std::optional<std::vector<ListedField>> ListedFields(const std::string& table);

// The fields of the tables `command` names that need brackets in a command and that it writes bare
// somewhere, each once.
std::vector<std::string> FieldsWrittenBare(const std::string& command);

// `field` as a command writes it: bare when the T-SQL reader takes it as that one name, else in brackets.
std::string FieldAsWritten(const std::string& field);

// The kind of value an ADO type number stands for, in one word: text, integer, number, money, decimal,
// date, boolean or binary; empty for a number it does not know.
std::string TypeName(int type);

}  // namespace qv::app
