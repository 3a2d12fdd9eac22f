// The command translator: a client's SELECT written with report display names and "<Qv…>" sample
// placeholders becomes T-SQL on the views of the permitted tables, with the menu ids of the tables used.
// Bad commands come back as texts beginning "Error_". Caller's thread; placeholders and former table names
// are looked up through the query runner's shared connection.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv::catalogue {

inline constexpr const char* kErrorCommandForm = "Error_SQL語法不可以載入DELETE、UPDATE以及必需要有SELECT!";
inline constexpr const char* kErrorSyntax = "Error_SQL語法錯誤!";
inline constexpr const char* kErrorTableNotFound = "Error_SQL語法錯誤!找不到資料表";

// Translates `command` for `kind` ("SQL1", "SQL5"; "SQL2" for a custom report) and leaves the result in
// `command` as well. `usage` gains "," and the menu id of every table used, each id once.
std::string GFun_ConvertToSql(const std::string& kind, std::string& command, std::string& usage);

// The words after every occurrence of `keyword` (four letters, any case, also inside longer words), each
// followed by ",": leading blanks skipped, a word ends at a blank or ")" outside brackets or just after the
// "]" that closes one, "(" outside brackets yields no word, one-character words are dropped. Blanks are the
// space, the tab, the line feed and the carriage return.
std::string GFunStr_ExtractBracketNames(const std::string& text, const std::string& keyword);

// Reorders `names` longest first (characters counted): each name is carried along the places filled so far
// and exchanged with every strictly shorter one it meets, which is carried on in its stead; an empty entry
// ends the walk of every later name at its place.
void Sub_SortByLengthDesc(std::vector<std::string>& names);

// The placeholder bodies of `text`, one per `opener` in order; one empty body when there is no opener;
// nothing when an opener has no `closer` after it.
std::optional<std::vector<std::string>> FunAry_ExtractPlaceholders(const std::string& text, const std::string& opener,
                                                                   const std::string& closer);

// `text` without one enclosing pair `opening`…`closing` when it is longer than two characters.
std::string FunStr_StripBrackets(const std::string& text, const std::string& opening, const std::string& closing);
void Sub_StripBracketsAll(std::vector<std::string>& names);

}  // namespace qv::catalogue
