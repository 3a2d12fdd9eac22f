// The command translator. Caller's thread.
#include "catalogue/command_translator.h"

#include <algorithm>
#include <unordered_set>

#include "catalogue/catalogue_state.h"
#include "catalogue/permitted_select.h"
#include "catalogue/sample_placeholders.h"
#include "catalogue/saved_command_sources.h"
#include "catalogue/table_definition.h"
#include "catalogue/table_permissions.h"
#include "catalogue/table_sources.h"
#include "catalogue/translated_command.h"
#include "foundation/request_context.h"
#include "platform/tsql/errors.h"
#include "platform/vb/char_text.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

using foundation::AddTrace;

constexpr const char* kOpener = "<Qv";
constexpr const char* kCloser = ">";

bool HasText(const std::string& text, const char* word) {
    return vb::InStr(text, word, vb::CompareMode::Text) > 0;
}

// The command language allows a SELECT only: no "update" or "delete" anywhere, whatever the case.
bool IsCommandForm(const std::string& command) {
    return !vb::Trim(command).empty() && HasText(command, "select") && !HasText(command, "update") &&
           !HasText(command, "delete");
}

// Appends "," and `id` unless the usage list already holds it.
void AddUsage(std::string& usage, const std::string& id) {
    if (vb::InStr("," + usage + ",", "," + id + ",") == 0) usage += "," + id;
}

// Replaces every placeholder whose body has a replacement by it between parentheses.
void ExpandPlaceholders(TranslatedCommand& command, const std::vector<std::string>& bodies) {
    for (const SampleReplacement& entry : FunDict_BuildSampleMap(bodies, ",")) {
        command.ReplaceAll(std::string(kOpener) + entry.body + kCloser, "(" + entry.sql + ")",
                           TranslatedPlace::Kind::Sample, entry.views);
    }
}

// The FROM source of a permitted table when `command` names one of the custom formula columns the user
// may see on it (the entry is filled then, if it was not yet), else the empty text: the view is read
// directly, as for every command that needs no formula column.
std::string FormulaSourceFor(const TableDefinition& table, const std::string& command) {
    const TableDefinitionList& entries = TableEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].QvMenuId != table.QvMenuId || entries[i].Id != table.Id) continue;
        if (!vb::InStrAny(command, FunAry_VisibleFormulaNames(entries[i]), vb::CompareMode::Text)) return {};
        Sub_FillTableSource(i, false);
        const TableDefinition& e = TableEntries()[i];
        const std::vector<std::string> numbers = vb::Split(e.FieldAttrA, ",");
        const bool has_formula =
            std::any_of(numbers.begin(), numbers.end(), [](const std::string& n) { return !n.empty(); });
        const bool filled = e.AllFields != kNotComputed && e.FieldAttrA != kNotComputed;
        return filled && has_formula ? e.SourceSql : std::string();
    }
    return {};
}

// Every place where a view with formula columns is read as a table reads its source instead, under the
// view's name unless the command gave it an alias.
std::string WithFormulaSources(const TranslatedCommand& command, std::vector<ViewRead> reads) {
    std::sort(reads.begin(), reads.end(), [](const ViewRead& a, const ViewRead& b) { return a.begin > b.begin; });
    std::string text = command.text();
    for (const ViewRead& read : reads) {
        const std::string& source = command.places()[read.place].source;
        if (source.empty()) continue;
        const std::string written = text.substr(read.begin, read.end - read.begin);
        text.replace(read.begin, read.end - read.begin, read.aliased ? source : source + " " + written);
    }
    return text;
}

// Expands the placeholders; the error text when an opener has no closer.
std::optional<std::string> ExpandCommandPlaceholders(TranslatedCommand& command) {
    AddTrace("準備 取得動態樣本Set");
    const std::optional<std::vector<std::string>> bodies = FunAry_ExtractPlaceholders(command.text(), kOpener, kCloser);
    AddTrace("完成 取得動態樣本Set");
    if (!bodies) return std::string(kErrorSyntax);
    if (!bodies->front().empty()) {
        AddTrace("準備 處理動態連結");
        ExpandPlaceholders(command, *bodies);
        AddTrace("完成 處理動態連結");
    }
    return std::nullopt;
}

// Expands the placeholders and puts the view of every permitted table in place of its display name.
// Answers the error text when a name has no permitted table, nothing otherwise.
std::optional<std::string> TranslateNames(TranslatedCommand& command, std::vector<std::string> names,
                                          std::string& usage) {
    if (std::optional<std::string> error = ExpandCommandPlaceholders(command)) return error;
    AddTrace("準備 轉換Table名稱");
    // A name is looked up and replaced once, however often the command writes it: the replacement takes every
    // place at once, and a deeply nested command names its table at every level.
    std::unordered_set<std::string> seen;
    std::erase_if(names, [&seen](const std::string& name) { return !seen.insert(name).second; });
    Sub_SortByLengthDesc(names);
    // A common table expression of the command is read under its own name: no table to look up.
    const std::vector<std::string> common_tables = CommonTableNames(command.text());
    auto is_common_table = [&](const std::string& name) {
        return std::any_of(common_tables.begin(), common_tables.end(), [&](const std::string& cte) {
            return vb::StrComp(cte, vb::Trim(name), vb::CompareMode::Text) == 0;
        });
    };
    const std::string written = command.text();
    std::optional<std::string> error;
    for (const std::string& name : names) {
        if (vb::Replace(vb::Trim(name), "\r\n", "").empty() || is_common_table(name)) continue;
        const TableDefinition table = FunRec_FindPermittedTable(name);
        const std::string view = FunStr_StripBrackets(table.ViewName, "[", "]");
        if (view.empty()) {
            error = kErrorTableNotFound;
            break;
        }
        AddUsage(usage, table.QvMenuId);
        command.ReplaceAll(name, view, TranslatedPlace::Kind::View, {view}, FormulaSourceFor(table, written));
    }
    AddTrace("完成 轉換Table名稱");
    return error;
}

// What separates a table name from the next word: a space, and the tab and line breaks of a command laid
// out on lines.
bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r';
}

}  // namespace

std::string GFunStr_ExtractBracketNames(const std::string& text, const std::string& keyword) {
    const vb::CharText raw = vb::Chars(text, vb::CompareMode::Binary);
    const std::u32string folded = vb::Chars(text, vb::CompareMode::Text).chars;
    const std::u32string key = vb::Chars(keyword, vb::CompareMode::Text).chars;
    const std::size_t length = raw.chars.size();
    std::string result;
    std::size_t i = 0;  // 0-based character index where the next search starts
    while (i < length) {
        const std::size_t p = folded.find(key, i);
        if (p == std::u32string::npos || key.empty()) break;
        std::string word;
        bool started = false;
        bool in_bracket = false;
        std::size_t last = p;  // the search goes on after the last character taken in
        for (std::size_t j = p + 4; j < length; ++j) {
            const char32_t c = raw.chars[j];
            if (started && !in_bracket && (IsBlank(c) || c == U')')) break;
            if (c == U'[') in_bracket = true;
            if (c == U'(' && !in_bracket) break;
            last = j;
            if (!IsBlank(c)) started = true;
            if (started) word.append(text, raw.offsets[j], raw.offsets[j + 1] - raw.offsets[j]);
            if (c == U']' && in_bracket) break;
        }
        if (vb::Len(word) > 1) result += word + ",";
        i = last + 1;
    }
    return result;
}

void Sub_SortByLengthDesc(std::vector<std::string>& names) {
    std::vector<std::string> sorted(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::string carried = names[k];
        for (std::size_t m = 0; m < k && !sorted[m].empty(); ++m)
            if (vb::Len(sorted[m]) < vb::Len(carried)) std::swap(sorted[m], carried);
        sorted[k] = std::move(carried);
    }
    names = std::move(sorted);
}

std::optional<std::vector<std::string>> FunAry_ExtractPlaceholders(const std::string& text, const std::string& opener,
                                                                   const std::string& closer) {
    if (text.find(opener) == std::string::npos) return std::vector<std::string>{std::string()};
    std::vector<std::string> segments = vb::Split(text, opener);
    std::vector<std::string> bodies;
    for (std::size_t k = 1; k < segments.size(); ++k) {
        const std::size_t end = segments[k].find(closer);
        if (end == std::string::npos) return std::nullopt;  // an opener without its closer
        bodies.push_back(segments[k].substr(0, end));
    }
    return bodies;
}

std::string FunStr_StripBrackets(const std::string& text, const std::string& opening, const std::string& closing) {
    if (vb::Len(text) > 2 && vb::Left(text, 1) == opening && vb::Right(text, 1) == closing)
        return vb::Mid(text, 2, vb::Len(text) - 2);
    return text;
}

void Sub_StripBracketsAll(std::vector<std::string>& names) {
    for (std::string& name : names) name = FunStr_StripBrackets(name, "[", "]");
}

std::string GFun_ConvertToSql(const std::string& kind, std::string& command, std::string& usage) {
    if (!IsCommandForm(command)) return command = kErrorCommandForm;

    AddTrace("準備 取得資料表的名稱");
    std::string found = GFunStr_ExtractBracketNames(command, "from");
    AddTrace("完成 取得資料表的名稱");
    AddTrace("準備 取得Join表的名稱");
    found += GFunStr_ExtractBracketNames(command, "join");
    AddTrace("完成 取得Join表的名稱");
    if (found.empty()) return command = kErrorSyntax;
    std::vector<std::string> names = vb::Split(vb::Left(found, vb::Len(found) - 1), ",");
    Sub_StripBracketsAll(names);

    TranslatedCommand translated(command);
    if (kind == "SQL1" || kind == "SQL5") {
        if (std::optional<std::string> error = TranslateNames(translated, std::move(names), usage))
            return command = *error;
    } else if (kind == "SQL2") {
        // A custom report is one name, answered by the modules above the catalogue through the saved-command
        // seam; what it puts in passes the same check as a translated command.
        if (names.size() > 1) return command = kErrorSyntax;
        if (std::optional<std::string> error = ExpandCommandPlaceholders(translated)) return command = *error;
        const std::string error = SavedCommands().custom_report(translated, names.front(), usage);
        if (!error.empty()) return command = error;
    }
    // Whatever the kind, only one SELECT reading what the translator put in may leave here.
    std::vector<ViewRead> reads;
    switch (CheckPermittedSelect(translated, &reads)) {
        case SelectVerdict::Permitted: break;
        case SelectVerdict::NotOneSelect: return command = kErrorSyntax;
        case SelectVerdict::UnpermittedTable: return command = kErrorTableNotFound;
        case SelectVerdict::NestedTooDeeply:
            return command = std::string(kErrorSyntax) + std::string(tsql::kNestedTooDeeply);
    }
    return command = WithFormulaSources(translated, std::move(reads));
}

}  // namespace qv::catalogue
