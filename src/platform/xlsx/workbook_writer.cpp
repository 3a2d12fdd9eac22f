// Saving a workbook, passed to the writer module loaded on first use (see workbook_file_module.h).
#include "platform/xlsx/workbook_writer.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/system/module_loader.h"
#include "platform/xlsx/workbook_file_module.h"
#include "qvlink/errors.h"

namespace qv::xlsx {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw vb::Error(1004, "無法儲存檔案「" + path + "」：" + reason);
}

// Why a file cannot be written at `path`, in the person's words, or nothing when nothing stands in the way
// that the folder shows. The writer's own reason names no cause (it blames permissions for a missing folder).
std::optional<std::string> FolderFault(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code error;
    if (!fs::exists(folder, error)) return "資料夾「" + folder.string() + "」不存在";
    if (!fs::is_directory(folder, error)) return "「" + folder.string() + "」不是資料夾";
    if (fs::is_directory(file, error)) return "這個名稱是一個資料夾";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "沒有在資料夾「" + folder.string() + "」寫入檔案的權限";
    if (fs::exists(file, error) && ::access(file.c_str(), W_OK) != 0) return "沒有覆寫這個檔案的權限";
    return std::nullopt;
}

}  // namespace

void SaveWorkbook(const Workbook& workbook, const std::string& path) {
    static const auto loaded = platform::LoadModuleTable<WorkbookFileWriter>(kWorkbookFileModule, kWorkbookFileEntry);
    if (loaded.table == nullptr) Fail(path, "活頁簿的寫入模組無法載入（" + loaded.failure + "）");
    if (const auto fault = FolderFault(path)) Fail(path, *fault);
    if (const std::string reason = loaded.table->save(workbook, path); !reason.empty())
        Fail(path, "寫入時發生錯誤（" + reason + "）");
}

}  // namespace qv::xlsx
