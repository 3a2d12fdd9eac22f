// The seam between the workbook writer and its module, libqvlink_xlsx.so: the module carries
// libxlsxwriter, so that it is loaded only when a workbook is first saved. The module exports one C
// function, kWorkbookFileEntry, that hands out the table below; the workbook crosses by reference (the
// module and the library share one C++ runtime). Any thread.
#pragma once

#include <string>

#include "platform/xlsx/workbook.h"

namespace qv::xlsx {

struct WorkbookFileWriter {
    // Writes the workbook as the .xlsx file `path`, replacing one of that name. The reason it could
    // not, or empty when the file was written.
    std::string (*save)(const Workbook& workbook, const std::string& path);
};

// The module's file name (platform/system/module_loader.h finds it).
inline constexpr const char* kWorkbookFileModule = "libqvlink_xlsx.so";
// Its entry: const WorkbookFileWriter* qvlink_workbook_file_writer().
inline constexpr const char* kWorkbookFileEntry = "qvlink_workbook_file_writer";

}  // namespace qv::xlsx
