// The stored result of a background computation: the zip holding "<id>.xlsx" kept in the decision's
// sysVerifySv row. Storing loads a zip file into the row; opening writes the stored zip into the user's
// documents folder and unpacks the workbook beside it for the user.
#pragma once

#include <string>

namespace qv::backtest {

// Loads the whole file at `zip_path` into 檔案 of the decision's sysVerifySv row, which must exist.
// Raises when the id is no condition number, the row is missing or the file cannot be read.
void Sub_StoreConditionFile(const std::string& zip_path, const std::string& decision_id);

// The user's documents folder: the configured "My Documents" value, else XDG_DOCUMENTS_DIR, else
// ~/Documents; empty when none can be told.
std::string FunStr_MyDocumentsPath();

// Writes the decision's stored zip to "<documents>/<id>.zip" (making the folder when it is missing),
// unpacks only its member "<id>.xlsx" there and removes the zip again. The path of the unpacked workbook,
// or the empty text after a warning box ("注意") that says what failed in words for the person.
std::string Sub_OpenBackgroundResultInExcel(const std::string& decision_id);

}  // namespace qv::backtest
