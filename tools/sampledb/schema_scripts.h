// The T-SQL scripts that make the sample database's objects, embedded at build time from
// tools/sampledb/schema/*.sql, and their split into batches the way SQL Server's tools split them (a line
// holding only GO ends a batch). Pure data and functions; safe on any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::sampledb {

struct SchemaScript {
    std::string_view name;  // the file name, e.g. "01_system_tables.sql"
    std::string_view text;
};

// Every schema script in file-name order (generated source).
const std::vector<SchemaScript>& EmbeddedSchemaScripts();

// The batches of `script`: the text between lines that hold only "GO" (any case, blanks around),
// trimmed, empty batches and comment-only batches left out.
std::vector<std::string> SplitBatches(std::string_view script);

// The scripts that make the objects before the rows are loaded (every script but the index script), and
// the index script run after the load.
std::vector<SchemaScript> ObjectScripts();
std::vector<SchemaScript> IndexScripts();

}  // namespace qv::sampledb
