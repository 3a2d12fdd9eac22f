// Scratch-table names of a back-test run (see scratch_table_names.h).
#include "backtest/engine/scratch_table_names.h"

#include "foundation/scratch_tables.h"

namespace qv::backtest {

std::string RunScratchTable(std::string_view suffix) {
    return foundation::HostScratchTableName(suffix);
}

std::string InventoryTable() {
    return "[" + RunScratchTable("庫存調整列表") + "]";
}

}  // namespace qv::backtest
