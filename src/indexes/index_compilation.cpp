#include "indexes/index_compilation.h"

#include <functional>
#include <vector>

#include "foundation/index_log.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/system_errors.h"
#include "indexes/daily_chips.h"
#include "indexes/daily_index_values.h"
#include "indexes/index_compile_def.h"
#include "indexes/monthly_revenue.h"
#include "indexes/quarterly_report.h"
#include "platform/vb/text.h"

namespace qv::indexes {
namespace {

struct Computation {
    std::string_view report_code;  // "B021" stands for the daily series, asked for as B021 or B022
    std::string_view name;         // its name in messages
    std::function<void(const IndexCompileDef&, ui::ProgressBar&, ui::Control&, const std::string&)> run;
};

const std::vector<Computation>& Computations() {
    static const std::vector<Computation> computations = {
        {"M151", "日籌碼進出統計", &Fun_ComputeIndexDailyChips},
        {"M145", "產業季財報",
         [](const IndexCompileDef& d, ui::ProgressBar& bar, ui::Control& label, const std::string& caller_id) {
             Fun_ComputeIndexQuarterlyReport(d, bar, label, caller_id);
         }},
        {"M144", "產業月營收與預估盈餘", &Fun_ComputeIndexMonthlyRevenue},
        {"B021", "日指數彙編表(固定/動態)",
         [](const IndexCompileDef& d, ui::ProgressBar& bar, ui::Control& label, const std::string&) {
             GFunStr_CalcDailyIndexCompilation(d, "", "", 0, bar, label);
         }},
    };
    return computations;
}

bool Selected(const Computation& computation, const std::string& report_code) {
    if (report_code == "ALL") return true;
    if (computation.report_code == "B021") return report_code == "B021" || report_code == "B022";
    return computation.report_code == report_code;
}

void NoteFailure(std::string& out_text, const std::string& text) {
    if (out_text.empty() && !foundation::QueryRunner().QueryOk) out_text = text;
}

}  // namespace

void GSub_ComputeIndexTables(const std::string& code_list, ui::ProgressBar& bar, ui::Control& label, bool allow_compute,
                             const std::string& caller_id, std::string& out_text, bool auto_recalc,
                             const std::string& report_code, const std::string& face) {
    if (!auto_recalc || !allow_compute) return;
    const std::vector<std::string> codes = vb::Split(vb::Replace(code_list, "'", ""), ",");
    if (codes.empty()) {
        // A refresh that was asked for but names no index computes nothing: the log says so.
        foundation::Sub_IndexLogBlock("指數彙編未計算", "報表：" + report_code + "，沒有可計算的指數代號。");
        return;
    }
    for (const std::string& code : codes) {
        const IndexCompileDef definition = GFunRec_LoadIndexDefinition(code, face);
        if (!foundation::QueryRunner().QueryOk) {
            foundation::Sub_ErrorLog("代號'" + code + "'查詢指數彙編資本資料失敗，未進行指數彙編計算。");
        } else {
            for (const Computation& computation : Computations()) {
                if (!Selected(computation, report_code)) continue;
                try {
                    computation.run(definition, bar, label, caller_id);
                    NoteFailure(out_text, "[" + code + "]" + foundation::QueryRunner().LastQueryError);
                } catch (...) {
                    const std::string description = foundation::DescriptionOfSystemError();
                    NoteFailure(out_text, "[" + code + "]" + foundation::QueryRunner().LastQueryError);
                    foundation::Sub_ErrorLog("代號'" + code + "'計算[" + std::string(computation.name) +
                                             "]時發生錯誤：" + description);
                }
            }
        }
        NoteFailure(out_text, "某檔[" + code + "]指數計算有問題!");
    }
}

}  // namespace qv::indexes
