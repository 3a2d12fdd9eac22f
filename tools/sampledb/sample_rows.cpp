// The saved-condition sample rows. Runs on the caller's thread.
#include "sampledb/sample_rows.h"

#include <optional>
#include <string>
#include <vector>

#include "sampledb/table_writer.h"

namespace qv::sampledb {

void WriteSampleRows(ado::Provider& provider) {
    struct ConditionCode {
        const char* code;
        const char* name;
        const char* scope;
        const char* user;
        int shown;
        std::optional<std::string> kind;
    };
    const std::vector<ConditionCode> rows = {
        {"S00601", "全市場條件", "\\系統的", "\\系統的", 1, "0"},
        {"S00602", "管理者條件", "\\管理者", "\\管理者", 1, std::nullopt},
        {"S00603", "自選條件", "\\使用者", "PC01", 1, "0"},
        {"S00604", "隱藏的自選條件", "\\使用者", "PC01", 0, "0"},
        {"S00605", "他人的條件", "\\使用者", "PC02", 1, "0"},
        {"S00606", "暫存條件乙", "\\暫存的", "PC01", 1, std::nullopt},
        {"S00607", "他人的暫存條件", "\\暫存的", "PC02", 1, "0"},
        // The same condition kept at a second level: the sample lists its code twice.
        {"S00601", "全市場條件", "\\暫存的", "PC01", 1, "0"},
    };
    TableWriter writer(provider, "sysa039", {"代號", "名稱", "權限", "使用者名稱", "是否顯示", "種類"});
    for (const ConditionCode& row : rows) {
        writer.BeginRow().Text(row.code).Text(row.name).Text(row.scope).Text(row.user).Integer(row.shown);
        if (row.kind)
            writer.Text(*row.kind);
        else
            writer.Null();
        writer.EndRow();
    }
}

}  // namespace qv::sampledb
