// Loads the table catalogue of the current user (sysqan joined with the user's sysclece rows) into
// TableDefinitions, with the view each table is queried through, the sample views, the well-known views
// and the user's stock-group tables. Runs once per request on the caller's thread, through the query
// runner's shared connection; it yields to the message loop while it reads. The catalogue rows are read
// once per call: the permission list of the same call is built from the same rows.
#pragma once

#include <string>

#include "catalogue/record_reader.h"
#include "catalogue/table_definition.h"
#include "qvlink/recordset.h"

namespace qv::catalogue {

// The catalogue SELECT (without ORDER BY) for the current AdminName and ComputerName, each quoted.
std::string CatalogueQuery();

// The current row of a catalogue recordset (sysqan joined with the user's sysclece header, when there is
// one) as a TableDefinition. A custom table (QvMenuId "W…") takes the header's name and visibility and a
// bracketed view; a main table is hidden outside the LAN; a row without a header has column group "0" and
// the system scope; an empty period kind reads "Z". `for_translator` also reads the system and used
// variables. The view goes through ChooseQueryView, which records the delayed-quote views.
TableDefinition TableDefinitionFromRow(const RecordReader& row, bool for_translator);

// One reading of the ordered catalogue rows. `read` is false when the SELECT failed (QueryOk False);
// otherwise `rows` holds every row, possibly none.
struct CatalogueRows {
    bool read = false;
    ado::RecordsetPtr rows;
};

// Runs `query` with " ORDER BY <order>" appended once through the query runner.
CatalogueRows FunRs_ReadOrderedRows(const std::string& query, const std::string& order);

// Reads the ordered catalogue SELECT of the current user, writing "查詢產生表格定義" (level 2) and the
// query (level 3) to the timestamp log first.
CatalogueRows FunRs_ReadCatalogueRows();

// Fills Catalogue().TableDefinitions, SampleViews, SampleMemberCache, DailyQuoteView, DailyQuoteAdjView and
// the View_<code> texts. `lazyFieldLists` puts the not-computed marker into the lazily filled fields;
// `callerName` "QvTrans" also reads the system and used variables. A failed reading leaves the state as
// the previous load left it; no rows show "錯誤'3'：找不到資料,程式即將結束！" and leave it empty.
void Sub_LoadTableDefinitions(bool& lazyFieldLists, std::string& callerName, const CatalogueRows& rows);
// The same, on a reading of its own.
void Sub_LoadTableDefinitions(bool& lazyFieldLists, std::string& callerName);
// Makes the stock-group tables and views of the loaded catalogue's group folders (the administrator's one
// only outside the LAN mode) when they are missing.
void Sub_EnsureCallUserGroupTables();

// The view queries read for table `code` whose catalogue view is `view`: the delayed-quote views when
// the client options ask for them (recording DailyQuoteView and DailyQuoteAdjView), else `view`.
std::string ChooseQueryView(const std::string& code, const std::string& view);

// Whether `code` is an item of the comma list `list` (ignoring case).
bool IsListedCode(const std::string& code, const std::string& list);

}  // namespace qv::catalogue
