#include "sampledb/background_result_rows.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/xlsx/workbook.h"
#include "platform/xlsx/workbook_writer.h"
#include "platform/zip/zip_control.h"

namespace qv::sampledb {
namespace {

namespace fs = std::filesystem;

// The bytes of `file` as a T-SQL binary literal.
std::string BinaryLiteral(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) throw std::runtime_error("the stored result " + file.string() + " could not be read");
    std::string literal = "0x";
    for (const unsigned char byte : bytes) literal += fmt::format("{:02X}", byte);
    return literal;
}

}  // namespace

void WriteStoredBackgroundResult(ado::Provider& provider, const std::string& decision_id) {
    const fs::path folder = fs::temp_directory_path() / fmt::format("qvlink-sample-result-{}", ::getpid());
    fs::create_directories(folder);
    xlsx::Workbook book;
    book.RenameSheet(0, "總結");
    xlsx::Worksheet& sheet = book.WorksheetAt(0);
    sheet.SetText({0, 0}, "條件編號");
    sheet.SetText({0, 1}, decision_id);
    sheet.SetText({1, 0}, "狀態");
    sheet.SetText({1, 1}, "背景計算完成");
    xlsx::SaveWorkbook(book, (folder / (decision_id + ".xlsx")).string());
    zip::ZipControl zip;
    zip.ZipFilename = (folder / (decision_id + ".zip")).string();
    zip.BasePath = folder.string();
    zip.FilesToProcess = decision_id + ".xlsx";
    const int zipped = zip.Zip();
    std::string literal;
    if (zipped == zip::kSuccess) literal = BinaryLiteral(folder / (decision_id + ".zip"));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (zipped != zip::kSuccess)
        throw std::runtime_error(fmt::format("the stored result could not be zipped ({})", zipped));
    provider.Execute(fmt::format("INSERT INTO sysVerifySv (條件編號, 檔案) VALUES (N'{}', {})", decision_id, literal));
}

}  // namespace qv::sampledb
