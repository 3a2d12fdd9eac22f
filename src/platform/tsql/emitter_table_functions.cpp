// Emits the table-valued functions of the server the engine runs in FROM and APPLY: STRING_SPLIT, as the
// runtime's table-valued function of the same rows; refuses the others plainly. One Emitter per statement;
// not shared between threads.
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "platform/tsql/emitter.h"
#include "platform/tsql/errors.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/types.h"

namespace qv::tsql {
namespace {

bool IsNationalText(const SqlType& type) {
    return type.kind == TypeKind::NChar || type.kind == TypeKind::NVarChar || type.kind == TypeKind::NText;
}

// The third argument of STRING_SPLIT: whether it asks for the ordinal column. Only the constants 0 and 1
// (and NULL, as 0) are taken.
bool WantsOrdinal(const Expr& flag) {
    if (flag.kind == ExprKind::Null) return false;
    if (flag.kind != ExprKind::Integer || (flag.text != "0" && flag.text != "1"))
        Refuse(
            "The enable_ordinal argument for STRING_SPLIT only supports constant values (not variables or columns).");
    return flag.text == "1";
}

}  // namespace

std::string Emitter::EmitTableFunction(const TableRef& ref, Scope& scope, const Scope* arguments_scope) {
    if (!ref.name.database.empty() || !ref.name.schema.empty() || !SameName(ref.name.name, "STRING_SPLIT"))
        RefuseUnsupported(fmt::format("The table-valued function '{}'", WrittenName(ref.name)));
    if (ref.arguments.size() < 2)
        Refuse("An insufficient number of arguments were supplied for the procedure or function STRING_SPLIT.");
    if (ref.arguments.size() > 3) Refuse("Procedure or function STRING_SPLIT has too many arguments specified.");
    if (!ref.column_aliases.empty()) RefuseUnsupported("Column aliases of STRING_SPLIT");
    const bool ordinal = ref.arguments.size() == 3 && WantsOrdinal(*ref.arguments[2]);
    const Emitted text = Value(*ref.arguments[0], arguments_scope);
    const Emitted separator = Value(*ref.arguments[1], arguments_scope);
    // The parts are nvarchar when either text is national, else varchar, as long as the text they come from.
    const bool national = IsNationalText(text.type) || IsNationalText(separator.type);
    const int length = ClassOf(text.type) == TypeClass::Text ? text.type.length : 30;
    const SqlType part{national ? TypeKind::NVarChar : TypeKind::VarChar, length};
    auto columns = std::make_shared<std::vector<TableColumn>>();
    columns->push_back(TableColumn{.name = std::string(names::kStringSplitValue), .type = part});
    if (ordinal)
        columns->push_back(TableColumn{
            .name = std::string(names::kStringSplitOrdinal), .type = SqlType{TypeKind::BigInt}, .nullable = false});
    Source source;
    source.alias = ref.alias.empty() ? ref.name.name : ref.alias;
    source.sql_alias = QuoteName(source.alias);
    source.columns = std::move(columns);
    const SqlType each{part.kind, -1};
    const std::string sql = Cat(names::kStringSplit, "(", ConvertTo(text, each), ", ", ConvertTo(separator, each),
                                ") AS ", source.sql_alias);
    CheckExposedName(scope, source.alias);
    scope.sources.push_back(std::move(source));
    return sql;
}

}  // namespace qv::tsql
