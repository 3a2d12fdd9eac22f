// Names of the per-user scratch tables of a back-test run: this computer's name, "_temp", the call's
// server time and the table's suffix, without brackets. Reads the request context; caller's thread.
#pragma once

#include <string>
#include <string_view>

namespace qv::backtest {

// The bare name of the scratch table with `suffix` ("庫存調整列表", "組合報酬率表", …).
std::string RunScratchTable(std::string_view suffix);

// The inventory of 張 and cash of a money-mode run, between brackets.
std::string InventoryTable();

}  // namespace qv::backtest
