#include "backtest/excel/background_result.h"

#include <cstdlib>
#include <filesystem>

#include "foundation/condition_ids.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ado/stream.h"
#include "platform/settings/registry.h"
#include "platform/settings/system_folders.h"
#include "platform/ui/prompter.h"
#include "platform/vb/conversions.h"
#include "platform/zip/zip_control.h"
#include "qvlink/errors.h"

namespace qv::backtest {

namespace {

constexpr int kOpenFailure = 65000;

[[noreturn]] void Fail(const std::string& text) {
    throw vb::Error(kOpenFailure, text);
}

std::string StoredFileSql(const std::string& columns, const std::string& decision_id) {
    return "SELECT " + columns + " FROM sysVerifySv WHERE 條件編號='" + foundation::SqlTextValue(decision_id) + "'";
}

void RemoveFile(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

void Sub_StoreConditionFile(const std::string& zip_path, const std::string& decision_id) {
    if (!foundation::IsConditionIdText(decision_id)) vb::Raise(5);
    auto row = foundation::FunRs_OpenRecordset(StoredFileSql("條件編號,檔案", decision_id), ado::adOpenKeyset,
                                               ado::adLockOptimistic, "錯誤'527_5'：");
    if (!row) vb::Raise(91);
    ado::Stream stream;
    stream.SetType(ado::adTypeBinary);
    stream.Open();
    stream.LoadFromFile(zip_path);
    row->Fields("檔案").SetValue(vb::Variant(stream.Read(ado::adReadAll)));
    row->Update();
    foundation::Sub_CloseRecordset(row);
}

std::string FunStr_MyDocumentsPath() {
    if (auto configured = settings::ReadRegistry(settings::kMyDocumentsValue); configured && !configured->empty())
        return *configured;
    if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / "Documents").string();
    return {};
}

std::string Sub_OpenBackgroundResultInExcel(const std::string& decision_id) {
    std::filesystem::path zip_file;
    try {
        if (!foundation::IsConditionIdText(decision_id)) Fail("錯誤'527_4'：儲存裝置開啟失敗");
        const std::string documents = FunStr_MyDocumentsPath();
        if (documents.empty()) Fail("錯誤'527_4'：無法取得暫存路徑");
        auto stored = foundation::FunRs_Execute(StoredFileSql("檔案", decision_id), "錯誤'527_4'：儲存裝置開啟失敗");
        if (!foundation::QueryRunner().QueryOk || !stored) Fail("");
        if (stored->Eof() || vb::IsNull(stored->Fields("檔案").Value()))
            Fail("錯誤'527_4'：這個決策的背景計算結果不存在");
        // The documents folder need not exist yet on this system: it is made.
        const std::filesystem::path folder(documents);
        std::error_code made;
        std::filesystem::create_directories(folder, made);
        if (made) Fail("錯誤'527_4'：無法建立資料夾「" + folder.string() + "」");
        zip_file = folder / (decision_id + ".zip");
        const std::filesystem::path workbook = folder / (decision_id + ".xlsx");
        RemoveFile(zip_file);
        ado::Stream stream;
        stream.SetMode(ado::adModeReadWrite);
        stream.SetType(ado::adTypeBinary);
        stream.Open();
        stream.Write(stored->Fields("檔案").Value());
        try {
            stream.SaveToFile(zip_file, ado::adSaveCreateNotExist);
        } catch (const vb::Error&) {
            Fail("錯誤'527_4'：無法寫入檔案「" + zip_file.string() + "」");
        }
        foundation::Sub_CloseRecordset(stored);
        stream.Close();

        // Only the member "<id>.xlsx" comes out; an earlier copy of it is replaced.
        RemoveFile(workbook);
        zip::ZipControl unzip;
        unzip.ZipFilename = zip_file.string();
        unzip.UnzipToFolder = folder.string();
        unzip.FilesToProcess = decision_id + ".xlsx";
        const int result = unzip.Unzip();
        if ((result != zip::kSuccess && result != zip::kWarnings) || !std::filesystem::exists(workbook))
            Fail("錯誤'527_4'：解壓縮程序發生錯誤");
        RemoveFile(zip_file);
        return workbook.string();
    } catch (const std::exception& error) {
        if (!zip_file.empty()) RemoveFile(zip_file);
        const auto* vb_error = dynamic_cast<const vb::Error*>(&error);
        ui::MsgBox((vb_error ? vb_error->description : std::string(error.what())) + "，請聯絡Drevona人員！",
                   ui::kExclamation, "注意");
        return {};
    }
}

}  // namespace qv::backtest
