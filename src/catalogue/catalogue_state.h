// The module state of the table catalogue: the entries of the last load, the sample views, the member
// cache sized by the load, the views actually queried for daily quotes, the permission list, and the two
// delayed-quote options the load reads (request preparation copies them from the client options before
// it loads). One state per client thread; it stays as the last load left it until the next load.
#pragma once

#include <string>
#include <vector>

#include "catalogue/stock_list_entry.h"
#include "catalogue/table_definition.h"
#include "catalogue/table_definition_list.h"

namespace qv::catalogue {

struct CatalogueState {
    TableDefinitionList TableDefinitions;  // one entry per catalogue row, in query order
    std::vector<std::string> SampleViews;  // views whose rows can be loaded as a sample
    std::string DailyQuoteView;            // view actually queried for M002
    std::string DailyQuoteAdjView;         // view actually queried for M061
    // Member store of the samples: first index = position in SampleViews, second = member row.
    std::vector<std::vector<StockListEntry>> SampleMemberCache;
    TableDefinitionList TablePermissions;  // the display names a command may use
    int DelayedDailyClose = 0;             // 1: daily closes come from the delayed views
    int DelayedIndicators = 0;             // 1: the daily indicators come from their delayed view
};

// This thread's catalogue state.
CatalogueState& Catalogue();
// This thread's catalogue entries and permission list, to read: reading them through these hands none out
// for change (see table_definition_list.h).
const TableDefinitionList& TableEntries();
const TableDefinitionList& PermittedEntries();

}  // namespace qv::catalogue
