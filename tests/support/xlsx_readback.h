// Reads an .xlsx file back with a real reader (openpyxl, through read_xlsx.py) so tests check what a
// user's spreadsheet program would find in the file.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv::testing {

struct ReadCell {
    std::string type;  // "n" number, "s" text, "d" date
    nlohmann::json value;
    std::string number_format;
};

struct ReadChart {
    std::string kind;                                        // "lineChart", "barChart" …
    std::vector<std::map<std::string, std::string>> series;  // "name", "categories", "values"
    std::optional<std::string> legend;                       // "r", "t" … or none
    bool category_axis_deleted = false;
    bool value_axis_deleted = false;
};

struct ReadSheet {
    std::string name;
    std::string kind;  // "worksheet" or "chartsheet"
    std::optional<std::string> freeze;
    std::map<std::string, ReadCell> cells;  // by address ("B2")
    std::map<std::string, double> widths;   // by column letters
    std::vector<ReadChart> charts;
};

struct ReadWorkbook {
    std::vector<ReadSheet> sheets;
    int active = 0;
    const ReadSheet& Sheet(const std::string& name) const;
};

// Fails the calling test (through an exception) when the file cannot be read.
ReadWorkbook ReadXlsx(const std::filesystem::path& file);

}  // namespace qv::testing
