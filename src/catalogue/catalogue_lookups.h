// Questions every part of the system asks the loaded catalogue (TableDefinitions) instead of the server:
// a table's view, period, sample lists, daily-close companion, code column and current name. Plain linear
// scans from the first entry; the standard match takes the first entry whose QvMenuId or Id equals the key,
// or whose Id equals the key from its fifth character on, all ignoring case. Caller's thread; only
// FunStr_NewTableName (and what calls it) queries the server.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "catalogue/table_definition.h"

namespace qv::catalogue {

// The position in TableDefinitions of the entry of the standard match for `key`, or none.
std::optional<std::size_t> FindTableDefIndex(const std::string& key);

std::string FunStr_TableDefSampleCode(const std::string& key);
// An empty key is taken as "B001".
std::string FunStr_TableDefViewName(const std::string& key);
// A copy of the matching entry, or an entry with every text empty and every flag False.
TableDefinition FunRec_TableDef(const std::string& key);
// (SampleAllCodes, SampleSelectedCodes); two empty texts when no entry matches.
std::array<std::string, 2> FunAry_SampleCodes(const std::string& key);
std::string FunStr_TableDefAllCodes(const std::string& key);
std::string FunStr_TableDefFilterCondition(const std::string& key);
std::string FunStr_TableDefFilterIndex(const std::string& key);
std::string FunStr_TableDefFilterWarrant(const std::string& key);
std::string FunStr_TableDefIndexStock(const std::string& key);
// Raises error 999 "無法取得週期編號:" and the cause when anything fails.
std::string FunStr_TableDefPeriodId(const std::string& key);
// The daily-close companion of a table: its code ("M061" by default), change column ("漲幅(%)"), other
// columns (no default) and close column ("收盤價").
std::string FunStr_TableDefDailyQvMenuId(const std::string& key);
std::string FunStr_TableDefDailyChangeCol(const std::string& key);
std::string FunStr_TableDefDailyOtherCol(const std::string& key);
std::string FunStr_TableDefDailyCloseCol(const std::string& key);
void Sub_SetSampleSelection(const std::string& key, const std::string& selection);

// The code of the table whose display name is `name` (trimmed, former names translated, case ignored);
// for a custom table its code followed by its id; empty when none.
std::string FunStr_TableDefMenuIdByName(const std::string& name);
// The sort column of the sample whose view is `view` (also written in brackets).
std::string FunStr_SampleOrderColumn(const std::string& view);
// Records a sample's member list; the selection too while it is empty.
void Sub_SetSampleCodes(const std::string& view, const std::string& codes);
// True when a visible entry has `sample_table` as its sample table.
bool FunBool_TableDefFlag(const std::string& sample_table);
// The current display name of a former one, through the name-change table (A067).
std::string FunStr_NewTableName(const std::string& name);
// A copy of the first entry whose code equals `code` exactly (case-sensitive).
TableDefinition FunRec_SampleDef(const std::string& code);
// "股票代號" for an empty code or a sample keyed by stock code, "代號" otherwise.
std::string FunStr_CodeColumn(const std::string& code);

}  // namespace qv::catalogue
