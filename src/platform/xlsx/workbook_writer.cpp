// Saving a workbook, passed to the writer module loaded on first use (see workbook_file_module.h).
#include "platform/xlsx/workbook_writer.h"

#include "platform/system/module_loader.h"
#include "platform/xlsx/workbook_file_module.h"
#include "qvlink/errors.h"

namespace qv::xlsx {
namespace {

[[noreturn]] void Fail(const std::string& reason) {
    throw vb::Error(1004, "Application-defined or object-defined error: " + reason);
}

}  // namespace

void SaveWorkbook(const Workbook& workbook, const std::string& path) {
    static const auto loaded = platform::LoadModuleTable<WorkbookFileWriter>(kWorkbookFileModule, kWorkbookFileEntry);
    if (loaded.table == nullptr) Fail("the workbook writer module cannot be loaded: " + loaded.failure);
    if (const std::string reason = loaded.table->save(workbook, path); !reason.empty()) Fail(reason);
}

}  // namespace qv::xlsx
