// What a built SQL text parses as, for the fuzz targets that check that outside text never makes a
// statement of its own: exactly one SELECT, something else, or nothing readable (a batch that does not
// parse is refused whole and runs nothing).
#pragma once

#include <exception>
#include <string>
#include <variant>

#include "platform/tsql/parser.h"

namespace qv::fuzz {

enum class ParsedAs { kOneSelect, kOther, kUnreadable };

inline ParsedAs ParseOf(const std::string& sql) {
    try {
        const tsql::Batch batch = tsql::Parse(sql);
        const bool one_select =
            batch.statements.size() == 1 && std::holds_alternative<tsql::SelectStmt>(batch.statements[0].node);
        return one_select ? ParsedAs::kOneSelect : ParsedAs::kOther;
    } catch (const std::exception&) {
        return ParsedAs::kUnreadable;
    }
}

}  // namespace qv::fuzz
