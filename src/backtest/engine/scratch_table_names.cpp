// Scratch-table names of a back-test run (see scratch_table_names.h).
#include "backtest/engine/scratch_table_names.h"

#include "foundation/request_context.h"

namespace qv::backtest {

std::string RunScratchTable(std::string_view suffix) {
    const foundation::RequestContext& context = foundation::Context();
    return context.ComputerName + "_temp" + context.ServerTime + std::string(suffix);
}

std::string InventoryTable() {
    return "[" + RunScratchTable("庫存調整列表") + "]";
}

}  // namespace qv::backtest
