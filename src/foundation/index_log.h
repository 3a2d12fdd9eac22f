// The index log: a daily file of titled blocks and query dumps that the portfolio-index compilation
// writes beside the component (folder QvDOINDEX_LOG, file yyyy-mm-dd.log), never pruned. Logged SQL
// is written enciphered only. Errors never leave a writer. Caller's thread.
#pragma once

#include <string_view>

namespace qv::foundation {

// The 60-hyphen rule that closes a block.
inline constexpr std::string_view kIndexLogRule = "------------------------------------------------------------";

// Appends `text` and CR LF to today's index log.
void Sub_IndexLog(std::string_view text);

// An empty line, "[timestamp]title", the text and the rule.
void Sub_IndexLogBlock(std::string_view title, std::string_view text);

// Runs `sql` and appends a dump of its rows; a query without rows or a failed one is recorded with its
// SQL enciphered.
void Sub_IndexLogQuery(std::string_view title, std::string_view sql);

}  // namespace qv::foundation
