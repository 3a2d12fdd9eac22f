#include "backtest/excel/export_state.h"

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_lists.h"
#include "platform/system/thread_state.h"

namespace qv::backtest {

ExportState& Export() {
    return ThreadState<ExportState>();
}

void Sub_SetExportCodeColumns(const std::string& sample_table_code) {
    ExportState& state = Export();
    state.ExportNameSourceList.clear();
    state.ExportNameSource.clear();
    if (!sample_table_code.empty()) {
        state.ExportCodeColumn = catalogue::FunStr_CodeColumn(sample_table_code);
        conditions::FunStr_ConditionCodeList(sample_table_code, state.ExportNameSourceList, state.ExportNameSource);
        state.ExportPriceView =
            catalogue::FunStr_TableDefViewName(catalogue::FunStr_TableDefDailyQvMenuId(sample_table_code));
        state.ExportCloseColumn = catalogue::FunStr_TableDefDailyCloseCol(sample_table_code);
    } else {
        state.ExportCodeColumn = "股票代號";
        state.ExportNameSource = catalogue::Views().View_A058;
        state.ExportPriceView = catalogue::Catalogue().DailyQuoteAdjView;
        state.ExportCloseColumn = catalogue::FunStr_TableDefDailyCloseCol("B001");
    }
    state.ExportNameColumn = state.ExportCodeColumn == "代號" ? "名稱" : "股票名稱";
}

}  // namespace qv::backtest
