// The seam through which the catalogue and the request road reach the modules above the catalogue: the
// SQL of a custom report (kind "2": saved conditions and screening) and of a saved filter (kinds "3" and
// "9": screening). The composition point in service sets the sources once at start-up, before any call;
// they are read-only afterwards, from any thread.
#pragma once

#include <functional>
#include <string>

#include "catalogue/translated_command.h"

namespace qv::catalogue {

// Kind "2": puts the SQL of the custom report `report_name` into `command` (its placeholders expanded) and
// adds the menu ids of the report's tables to `usage`; the empty text, or an "Error_" text.
using CustomReportSql =
    std::function<std::string(TranslatedCommand& command, const std::string& report_name, std::string& usage)>;
// Kind "3": the SQL of the saved filter `command` names by its category, name and date, or an "Error_" text.
using SavedFilterSql = std::function<std::string(const std::string& command, bool with_names)>;
// Kind "9": the SQL of the filter whose items `command` carries, on `date`, over the stock list `stocks`.
using FilterItemsSql = std::function<std::string(const std::string& command, const std::string& date, bool with_names,
                                                 const std::string& stocks)>;

struct SavedCommandSources {
    CustomReportSql custom_report;
    SavedFilterSql saved_filter;
    FilterItemsSql filter_items;
};

// Installs the sources (at start-up, by the composition point).
void SetSavedCommandSources(SavedCommandSources sources);

// The installed sources. A source that was never installed raises VB's error 51 when called.
const SavedCommandSources& SavedCommands();

}  // namespace qv::catalogue
