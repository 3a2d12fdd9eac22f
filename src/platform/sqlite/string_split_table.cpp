// STRING_SPLIT as SQLite's table-valued function tsql_string_split(text, separator): an eponymous virtual
// table whose two hidden columns take the arguments and whose rows are the parts of the text between
// separators, each with its place from 1. Connection's thread only.
#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/function_support.h"
#include "platform/sqlite/utf8_text.h"
#include "platform/tsql/runtime_names.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

enum Column { kValue, kOrdinal, kText, kSeparator };

// The parts of one text, cut where the separator stands.
struct SplitRows {
    std::string text;
    std::vector<std::string_view> parts;
    std::size_t at = 0;
};

struct SplitCursor {
    sqlite3_vtab_cursor base;  // first, as SQLite reads it
    SplitRows* rows;
};

SplitRows& RowsOf(sqlite3_vtab_cursor* cursor) {
    return *reinterpret_cast<SplitCursor*>(cursor)->rows;
}

int Connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**) {
    const std::string declaration = std::string("CREATE TABLE x(") + std::string(names::kStringSplitValue) + " TEXT, " +
                                    std::string(names::kStringSplitOrdinal) +
                                    " INTEGER, input HIDDEN, separator HIDDEN)";
    const int rc = sqlite3_declare_vtab(db, declaration.c_str());
    if (rc != SQLITE_OK) return rc;
    *table = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!*table) return SQLITE_NOMEM;
    **table = sqlite3_vtab{};
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* table) {
    sqlite3_free(table);
    return SQLITE_OK;
}

// Both arguments must be given as equalities the plan can use; without them there are no rows to read.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    int text = -1, separator = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (constraint.iColumn != kText && constraint.iColumn != kSeparator) continue;
        if (!constraint.usable) return SQLITE_CONSTRAINT;
        (constraint.iColumn == kText ? text : separator) = i;
    }
    if (text < 0 || separator < 0) return SQLITE_CONSTRAINT;
    info->aConstraintUsage[text] = {1, 1};
    info->aConstraintUsage[separator] = {2, 1};
    info->estimatedCost = 10;
    info->estimatedRows = 10;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    auto* split = static_cast<SplitCursor*>(sqlite3_malloc(sizeof(SplitCursor)));
    if (!split) return SQLITE_NOMEM;
    split->base = sqlite3_vtab_cursor{};
    split->rows = new (std::nothrow) SplitRows;
    if (!split->rows) {
        sqlite3_free(split);
        return SQLITE_NOMEM;
    }
    *cursor = &split->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor) {
    delete &RowsOf(cursor);
    sqlite3_free(cursor);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value** argv) {
    SplitRows& rows = RowsOf(cursor);
    rows.parts.clear();
    rows.at = 0;
    const std::string_view separator = sqlite3_value_type(argv[1]) == SQLITE_NULL ? "" : HeldText(argv[1]);
    if (CharCount(separator) != 1) {
        sqlite3_free(cursor->pVtab->zErrMsg);
        cursor->pVtab->zErrMsg =
            sqlite3_mprintf("%s", "Procedure expects parameter 'separator' of type 'nchar(1)/nvarchar(1)'.");
        return SQLITE_ERROR;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return SQLITE_OK;
    try {
        rows.text = HeldText(argv[0]);
        const std::string_view text = rows.text;
        std::size_t start = 0;
        for (std::size_t found = text.find(separator); found != std::string_view::npos;
             found = text.find(separator, start)) {
            rows.parts.push_back(text.substr(start, found - start));
            start = found + separator.size();
        }
        rows.parts.push_back(text.substr(start));
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* cursor) {
    ++RowsOf(cursor).at;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* cursor) {
    const SplitRows& rows = RowsOf(cursor);
    return rows.at >= rows.parts.size();
}

int ColumnOf(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
    const SplitRows& rows = RowsOf(cursor);
    if (column == kValue) {
        const std::string_view part = rows.parts[rows.at];
        sqlite3_result_text(context, part.data(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
    } else if (column == kOrdinal) {
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(rows.at + 1));
    }
    return SQLITE_OK;
}

int RowId(sqlite3_vtab_cursor* cursor, sqlite3_int64* id) {
    *id = static_cast<sqlite3_int64>(RowsOf(cursor).at + 1);
    return SQLITE_OK;
}

// No xCreate: the table exists only as the function of its name. The entries it does not name stay empty.
constexpr sqlite3_module MakeModule() {
    sqlite3_module module{};
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xDestroy = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = ColumnOf;
    module.xRowid = RowId;
    return module;
}

// Built while compiling: loading the library runs no code for it.
constexpr sqlite3_module kModule = MakeModule();

}  // namespace

void RegisterStringSplit(sqlite3* db) {
    const std::string name(names::kStringSplit);
    if (sqlite3_create_module(db, name.c_str(), &kModule, nullptr) != SQLITE_OK)
        throw ado::ProviderError("Cannot register the table-valued function " + name + ": " + sqlite3_errmsg(db));
}

}  // namespace qv::sqlite
