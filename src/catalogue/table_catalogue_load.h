// Loads the table catalogue of the current user (sysqan joined with the user's sysclece rows) into
// TableDefinitions, with the view each table is queried through, the sample views, the well-known views
// and the user's stock-group tables. Runs once per request on the caller's thread, through the query
// runner's shared connection; it yields to the message loop while it reads.
#pragma once

#include <string>

namespace qv::catalogue {

// The catalogue SELECT (without ORDER BY) for the current AdminName and ComputerName, each quoted.
std::string CatalogueQuery();

// Fills Catalogue().TableDefinitions, SampleViews, SampleMemberCache, DailyQuoteView, DailyQuoteAdjView and
// the View_<code> texts. `lazyFieldLists` puts the not-computed marker into the lazily filled fields;
// `callerName` "QvTrans" also reads the system and used variables.
void Sub_LoadTableDefinitions(bool& lazyFieldLists, std::string& callerName);

// The view queries read for table `code` whose catalogue view is `view`: the delayed-quote views when
// the client options ask for them (recording DailyQuoteView and DailyQuoteAdjView), else `view`.
std::string ChooseQueryView(const std::string& code, const std::string& view);

// Whether `code` is an item of the comma list `list` (ignoring case).
bool IsListedCode(const std::string& code, const std::string& list);

}  // namespace qv::catalogue
