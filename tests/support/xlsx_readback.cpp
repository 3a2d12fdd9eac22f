#include "support/xlsx_readback.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace qv::testing {

namespace {

std::string RunReader(const std::filesystem::path& file) {
    const std::string script = std::string(QV_TEST_SUPPORT_DIR) + "/read_xlsx.py";
    const std::string command = std::string(QV_SYSTEM_PYTHON) + " '" + script + "' '" + file.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot start " + command);
    std::string output;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) output.append(buffer, n);
    const int status = pclose(pipe.release());
    if (status != 0) throw std::runtime_error("reading " + file.string() + " failed: " + output);
    return output;
}

std::string TextOr(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

}  // namespace

const ReadSheet& ReadWorkbook::Sheet(const std::string& name) const {
    for (const auto& sheet : sheets) {
        if (sheet.name == name) return sheet;
    }
    throw std::runtime_error("no sheet " + name);
}

ReadWorkbook ReadXlsx(const std::filesystem::path& file) {
    const auto json = nlohmann::json::parse(RunReader(file));
    ReadWorkbook book;
    book.active = json.at("active").get<int>();
    for (const auto& sheet_json : json.at("sheets")) {
        ReadSheet sheet;
        sheet.name = sheet_json.at("name").get<std::string>();
        sheet.kind = sheet_json.at("kind").get<std::string>();
        if (sheet_json.contains("freeze") && sheet_json["freeze"].is_string())
            sheet.freeze = sheet_json["freeze"].get<std::string>();
        const auto cells = sheet_json.value("cells", nlohmann::json::array());
        for (const auto& cell : cells) {
            sheet.cells[cell[0].get<std::string>()] = {cell[1].get<std::string>(), cell[2], cell[3].get<std::string>()};
        }
        const auto widths = sheet_json.value("widths", nlohmann::json::object());
        for (const auto& [column, width] : widths.items()) {
            sheet.widths[column] = width.get<double>();
        }
        for (const auto& chart_json : sheet_json.at("charts")) {
            ReadChart chart;
            chart.kind = chart_json.at("kind").get<std::string>();
            if (chart_json["legend"].is_string()) chart.legend = chart_json["legend"].get<std::string>();
            chart.category_axis_deleted = chart_json.at("category_axis_deleted").get<bool>();
            chart.value_axis_deleted = chart_json.at("value_axis_deleted").get<bool>();
            for (const auto& series : chart_json.at("series")) {
                chart.series.push_back({{"name", TextOr(series["name"])},
                                        {"categories", TextOr(series["categories"])},
                                        {"values", TextOr(series["values"])}});
            }
            sheet.charts.push_back(std::move(chart));
        }
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

}  // namespace qv::testing
