// Which column of a table an expression names, and whether a condition only bounds one column with
// literals (see emitter_column_bounds.h).
#include "platform/tsql/emitter_column_bounds.h"

#include "platform/tsql/lexer.h"
#include "platform/tsql/types.h"

namespace qv::tsql {
namespace {

// A literal the column `column` compares with in its own index order: text with text, a whole
// number with a whole number.
bool IsBound(const Expr& e, const TableColumn& column) {
    if (e.collate) return false;
    if (e.kind == ExprKind::String) return ClassOf(column.type) == TypeClass::Text;
    return e.kind == ExprKind::Integer && IsIntegerKind(column.type.kind);
}

}  // namespace

const TableColumn* OwnColumn(const Expr& e, const Source& source) {
    if (e.kind != ExprKind::Column || e.collate) return nullptr;
    if (e.parts.size() > 2 || (e.parts.size() == 2 && !SameName(e.parts[0], source.alias))) return nullptr;
    for (const TableColumn& c : *source.columns)
        if (SameName(c.name, e.parts.back())) return &c;
    return nullptr;
}

const TableColumn* BaseColumn(const Expr& e, const Source& source, const TableSchema& table) {
    const TableColumn* own = OwnColumn(e, source);
    if (!own) return nullptr;
    for (const TableColumn& c : table.columns)
        if (SameName(c.name, own->name)) return &c;
    return nullptr;
}

bool OnlyBounds(const Expr& e, const Source& source, const TableSchema& table, const TableColumn& column,
                bool& ranged) {
    switch (e.kind) {
        case ExprKind::And:
            return OnlyBounds(*e.args[0], source, table, column, ranged) &&
                   OnlyBounds(*e.args[1], source, table, column, ranged);
        case ExprKind::Compare:
            if (e.text == "<>" || BaseColumn(*e.args[0], source, table) != &column || !IsBound(*e.args[1], column))
                return false;
            ranged = ranged || e.text != "=";
            return true;
        case ExprKind::Between:
            if (e.negated || BaseColumn(*e.args[0], source, table) != &column || !IsBound(*e.args[1], column) ||
                !IsBound(*e.args[2], column))
                return false;
            ranged = true;
            return true;
        default: return false;
    }
}

bool GroupsAsEmitted(const TableColumn& column) {
    if (IsIntegerKind(column.type.kind)) return true;
    if (ClassOf(column.type) != TypeClass::Text) return false;
    const std::string declared = UpperAscii(column.collation);
    return declared.find("_CS") == std::string::npos && declared.find("BIN") == std::string::npos;
}

}  // namespace qv::tsql
