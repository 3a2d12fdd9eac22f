// Current names of fields. Caller's thread.
#include "catalogue/field_name_resolution.h"

#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/condition_sources.h"
#include "catalogue/table_sources.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "foundation/waits.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

using foundation::SqlTextValue;

constexpr const char* kFullWidthSpace = "　";

bool Holds(const std::string& list, const std::string& text) {
    return vb::InStr(list, text, vb::CompareMode::Text) > 0;
}

// A key that names a catalogue table rather than the number of a saved advanced query.
bool IsTableKey(const std::string& key) {
    if (key == "B021" || key == "B022" || key == "B050") return true;
    return (vb::Left(key, 1) == "M" || vb::Left(key, 1) == "W") && vb::Left(key, 2) != "MC";
}

// The new name recorded in the rename view for `old_name` in one of the quoted ids, or nothing.
std::string RecordedNewName(const std::string& quoted_ids, const std::string& old_name) {
    const std::string sql = "select 新欄位名稱 from " + FunStr_TableDefViewName("A066") +
                            " where 所屬表格QvMenuId in (" + quoted_ids + ") and 舊欄位名稱='" +
                            SqlTextValue(old_name) + "' ";
    return foundation::GFunStr_QueryFirstValue(sql, "錯誤'224'：");
}

std::string QuotedIds(const std::vector<std::string>& ids) {
    std::string quoted;
    for (const std::string& id : ids) quoted += (quoted.empty() ? "'" : ",'") + SqlTextValue(id) + "'";
    return quoted.empty() ? "''" : quoted;
}

// The name as a table knows it: `columns` is its column list (inside a formula) or its data fields.
std::string ResolveInTable(const std::string& key, const std::string& name, const std::string& columns) {
    if (columns.empty() || Holds(columns, "[" + name + "]")) return name;
    if (Holds(columns, "[" + std::string(kFullWidthSpace) + name + "]")) return kFullWidthSpace + name;
    const std::string renamed = RecordedNewName(QuotedIds({key}), name);
    return renamed.empty() ? name : renamed;
}

// The name as a saved advanced query's result knows it. The result columns carry decorations around the
// source field (a prefix or suffix the query adds); the bare name is found by taking each source field's
// decoration off, and only that part is looked up and replaced.
std::string ResolveInSavedQuery(const std::string& number, const std::string& name) {
    const std::optional<SavedQueryColumns> pass = Conditions().saved_query_columns(number);
    if (!pass || pass->names.empty()) return name;
    const std::vector<std::string> sources = vb::Split(vb::Replace(vb::Replace(pass->sources, "[", ""), "]", ""), "|");
    const std::vector<std::string> names = vb::Split(pass->names, "|");
    std::string bare = name;
    const long shift = static_cast<long>(names.size()) - static_cast<long>(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::vector<std::string> parts = vb::Split(sources[i], ".");
        const long at = static_cast<long>(i) + shift;
        if (parts.size() < 2 || at < 0) continue;
        const std::string decoration = vb::Replace(names[at], parts[1], "");
        bare = vb::Replace(bare, decoration, "");
    }
    const std::string columns = "[" + vb::Replace(pass->names, "|", "]|[") + "]";
    if (Holds(columns, "[" + name + "]")) return name;
    const bool gained_space = Holds(columns, "[" + std::string(kFullWidthSpace) + name + "]") ||
                              (!bare.empty() && Holds(columns, kFullWidthSpace + bare + "]"));
    if (gained_space) return bare.empty() ? name : vb::Replace(name, bare, kFullWidthSpace + bare);
    if (bare.empty()) return name;
    const std::string renamed = RecordedNewName(QuotedIds(vb::Split(pass->table_menu_ids, "|")), bare);
    return renamed.empty() ? name : vb::Replace(name, bare, renamed);
}

}  // namespace

std::string FunStr_BracketedNames(const std::string& text) {
    std::string names;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t open = text.find('[', from);
        if (open == std::string::npos) break;
        const std::size_t close = text.find(']', open + 1);
        if (close == std::string::npos) break;
        names += (names.empty() ? "" : ",") + text.substr(open + 1, close - open - 1);
        foundation::GFun_SleepEvents(1);
        from = close + 1;
    }
    return vb::RTrim(names);
}

std::string FunStr_TableColumnList(const std::string& key) {
    ado::RecordsetPtr rs =
        foundation::FunRs_Execute("select top 0 * from " + FunStr_TableDefViewName(key), "錯誤'6.1'：");
    if (!foundation::QueryRunner().QueryOk || !rs) return {};
    std::string columns;
    const long count = rs->Fields().Count();
    for (long i = 0; i < count; ++i) columns += (i == 0 ? "[" : ",[") + rs->Fields(i).Name() + "]";
    foundation::Sub_CloseRecordset(rs);
    return vb::RTrim(columns);
}

std::string FunStr_ResolveFieldFormula(const std::string& key, const std::string& name, const std::string& context) {
    if (key == "MC00" || key.empty() || name.empty()) return name;
    if (context == kFormulaContext) return ResolveInTable(key, name, FunStr_TableColumnList(key));
    if (IsTableKey(key)) return ResolveInTable(key, name, FunStr_TableDefDataFields(key));
    return ResolveInSavedQuery(key, name);
}

std::string FunStr_ResolveFieldList(const std::string& key, const std::string& names, const std::string& context) {
    if (context == kFormulaContext && !names.empty() && key != "MC00" && !key.empty())
        return FunStr_ResolveFormulaNames(key, names, FunStr_TableColumnList(key));
    std::vector<std::string> items = vb::Split(names, ",");
    for (std::string& item : items) item = FunStr_ResolveFieldFormula(key, item, context);
    return vb::Join(items, ",");
}

std::string FunStr_ResolveFormulaNames(const std::string& key, const std::string& names, const std::string& columns) {
    std::vector<std::string> items = vb::Split(names, ",");
    for (std::string& item : items) item = item.empty() ? item : ResolveInTable(key, item, columns);
    return vb::Join(items, ",");
}

std::string FunStr_ResolveFieldFormulaList(const std::string& menu_ids, const std::string& fields) {
    const std::vector<std::string> ids = vb::Split(menu_ids, ",");
    std::vector<std::string> items = vb::Split(fields, ",");
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string key = i < ids.size() && vb::Len(ids[i]) == 4 ? ids[i] : std::string();
        items[i] = FunStr_ResolveFieldFormula(key, items[i], "");
    }
    return vb::Join(items, ",");
}

}  // namespace qv::catalogue
