// The seam through which the catalogue reaches the saved-condition module above it: the newest value of
// a column not after a given one, the SELECT that lists the saved conditions of some faces that the user
// may see, and the result columns of a saved advanced query. The composition point in service sets the
// sources once at start-up, before any call; they are read-only afterwards, from any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qv::catalogue {

// The newest value of `column` in `table` not after `value` (any value when it is empty); `value` itself
// when the query fails or finds no row.
using LatestValueNotAfter =
    std::function<std::string(const std::string& column, const std::string& table, const std::string& value)>;

// The list SELECT of the visible saved conditions: main table, quoted faces, concept table, header table,
// scope list, sample ("NULL" for none) and order choice.
using ConditionListSql = std::function<std::string(
    const std::string& main_table, const std::string& faces, const std::string& concept_table,
    const std::string& header_table, const std::string& scopes, const std::string& sample, const std::string& order)>;

// The result columns of a saved advanced query, as its SQL is built and run with no row.
struct SavedQueryColumns {
    std::string sources;         // "|" list: "[table].[field]" for each of the last result columns
    std::string names;           // "|" list of every result column name, in column order
    std::string table_menu_ids;  // "|" list of the QvMenuIds of the tables the query reads
};

// The columns of the saved advanced query `number`; nothing when the pass could not run its query.
using SavedQueryColumnPass = std::function<std::optional<SavedQueryColumns>(const std::string& number)>;

// The list and latest-value sources raise VB's error 51 when called before they are installed.
struct ConditionSources {
    LatestValueNotAfter latest_value_not_after = [](const std::string&, const std::string&,
                                                    const std::string&) -> std::string { return Unavailable(); };
    ConditionListSql condition_list = [](const std::string&, const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&,
                                         const std::string&) -> std::string { return Unavailable(); };
    // Until a pass is installed, no saved query has result columns: its field names stay as written.
    SavedQueryColumnPass saved_query_columns = [](const std::string&) -> std::optional<SavedQueryColumns> {
        return std::nullopt;
    };

    // Raises VB's error 51.
    [[noreturn]] static std::string Unavailable();
};

// Installs the sources (at start-up, by the composition point).
void SetConditionSources(ConditionSources sources);

// The installed sources.
const ConditionSources& Conditions();

}  // namespace qv::catalogue
