// Filling the lazy parts of a catalogue entry. Caller's thread.
#include "catalogue/table_sources.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/condition_sources.h"
#include "catalogue/kept_catalogue.h"
#include "catalogue/record_reader.h"
#include "catalogue/text_compare.h"
#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

using foundation::SqlBracketName;
using foundation::SqlTextValue;

// Whether `code` is one of the tables of saved index compilations, case ignored under Text compare.
bool IsIndexCompilationCode(std::string_view code, vb::CompareMode mode) {
    const auto same = [&](std::string_view known) {
        return mode == vb::CompareMode::Text ? SameText(code, known) : code == known;
    };
    return same("B021") || same("B022") || same("B050");
}

bool CarriesFieldLists(const TableDefinition& e) {
    const std::string& id = e.QvMenuId;
    if (IsIndexCompilationCode(id, vb::CompareMode::Binary)) return true;
    return !id.starts_with("MA") && !id.starts_with("MC") && !e.ViewName.empty() &&
           (id.starts_with('M') || id.starts_with('W'));
}

// The source of a table of saved index compilations: the visible conditions of its face, each joined with
// the rows of that condition, so every row carries the condition's name.
std::string ConditionNameWrapper(const TableDefinition& e, const std::string& source) {
    const std::string face = SameText(e.SampleTable, "B021") ? "'H'" : SameText(e.SampleTable, "B022") ? "'O'" : "'B'";
    const std::string& conditions = Views().View_A036;
    std::string list =
        Conditions().condition_list(conditions, face, "", "sysclece", "\\系統的,\\管理者,\\使用者", "NULL", "");
    // The select list is the one "*" of the list query.
    list =
        vb::Replace(list, "*", " TOP 100 PERCENT " + conditions + ".條件編號 as 代號,sysclece.條件名稱 as 名稱", 1, 1);
    const std::string& view = e.ViewName;
    return "(select [過濾條件].名稱," + view + ".* from ((" + list + ")) as [過濾條件] left outer join " + source +
           " " + view + " on [過濾條件].代號=" + view + ".代號)";
}

// The columns of `view` with their types, one per line; nothing when they cannot be read. Read without the
// query runner: a failure is the fill's to report. The engine answers the reading again from what it kept
// of it while nothing it read can have changed (a view made again, a table it reads changed or written).
std::optional<std::string> TypedColumns(const std::string& view) {
    const ado::ConnectionPtr conn = foundation::QueryRunner().Conn;
    if (!conn) return std::nullopt;
    try {
        const std::shared_ptr<const ado::ResultSet> result = conn->ReadKept("select top 0 * from " + view);
        std::string columns;
        for (const ado::ColumnInfo& column : result->columns)
            columns.append(column.name).append(1, '\t').append(std::to_string(column.type)).append(1, '\n');
        return columns;
    } catch (const vb::Error&) {
        return std::nullopt;
    }
}

// What filling `entry` reads besides the catalogue rows: the user's names, the name of the table of renamed
// fields and the columns of the entry's table. Nothing when the fill reads more (the names of the saved
// conditions, a custom table's formulas, renamed fields the catalogue stamp does not count) or the columns
// cannot be read.
std::optional<std::string> FillReads(const TableDefinition& e) {
    if (IsIndexCompilationCode(e.SampleTable, vb::CompareMode::Text) || e.QvMenuId.starts_with('W') ||
        FunStr_TableDefViewName(e.QvMenuId) != e.ViewName)
        return std::nullopt;
    const std::string renamed = FunStr_TableDefViewName("A066");
    if (std::none_of(std::begin(kCatalogueTables), std::end(kCatalogueTables),
                     [&](const char* table) { return SameText(renamed, table); }))
        return std::nullopt;
    const std::optional<std::string> columns = TypedColumns(e.ViewName);
    if (!columns) return std::nullopt;
    const auto& context = foundation::Context();
    std::string reads;
    reads.reserve(context.AdminName.size() + context.ComputerName.size() + renamed.size() + columns->size() + 3);
    reads.append(context.AdminName).append(1, '\0').append(context.ComputerName).append(1, '\0');
    return reads.append(renamed).append(1, '\0').append(*columns);
}

// `list` behind max(1, data - items) empty items, or `data` empty items when `list` is empty.
std::string Aligned(const std::string& list, const std::string& separator, long data, long items) {
    if (items == 0) return vb::String(std::max(0L, data - 1), separator);
    return vb::String(std::max(0L, data - items - 1), separator) + separator + list;
}

}  // namespace

std::string FunStr_CodeColumnOf(const TableDefinition& entry) {
    return entry.CodeKind == "S" ? "股票代號" : "代號";
}

std::string FunStr_NameColumnOf(const TableDefinition& entry) {
    return entry.CodeKind == "S" ? "股票名稱" : "名稱";
}

std::string FunStr_PeriodColumn(const std::string& period_id) {
    if (period_id == "D") return "日期";
    if (period_id == "M") return "年月";
    if (period_id == "Q") return "年季";
    if (period_id == "Y") return "年度";
    return {};
}

void Sub_FillTableSource(std::size_t index, bool reload) {
    if (!reload && !SameText(TableEntries()[index].SourceSql, kNotComputed)) return;
    const auto fill = [index] {
        std::string source = FunStr_FormulaFieldSource(index);
        TableDefinition& e = Catalogue().TableDefinitions[index];
        if (IsIndexCompilationCode(e.SampleTable, vb::CompareMode::Text)) source = ConditionNameWrapper(e, source);
        e.SourceSql = source;
        Sub_FillTableFieldLists(index);
    };
    // A fill of an entry with formulas reads the most: the one an earlier call made serves while what it
    // read is unchanged.
    const TableDefinition& entry = TableEntries()[index];
    const std::optional<std::string> reads = !reload && CarriesFieldLists(entry) ? FillReads(entry) : std::nullopt;
    if (reads)
        Sub_FillKeptEntry(index, *reads, fill);
    else
        fill();
}

bool FunBool_ListedField(const TableDefinition& entry, const std::string& name) {
    return vb::InStr("," + entry.HiddenFields + "|", "," + name + "|", vb::CompareMode::Text) == 0 &&
           vb::InStr(entry.HyperlinkFields, "|" + name, vb::CompareMode::Text) == 0 && name != "自動編號";
}

void Sub_FillTableFieldLists(std::size_t index) {
    const TableDefinition entry = TableEntries()[index];
    if (!CarriesFieldLists(entry)) return;
    ado::RecordsetPtr rs =
        foundation::FunRs_Execute("select top 0 * from " + entry.SourceSql + "  " + entry.ViewName, "錯誤'3'：");
    if (!foundation::QueryRunner().QueryOk || !rs) return;

    const std::string code = FunStr_CodeColumnOf(entry);
    const std::string name_column = FunStr_NameColumnOf(entry);
    const std::string period = FunStr_PeriodColumn(entry.PeriodId);
    const std::string zero = entry.ZeroForMissing ? "True" : "False";
    std::vector<std::string> all, all_types, zeros, data, data_types;
    std::string first_data;
    const long count = rs->Fields().Count();
    for (long i = 0; i < count; ++i) {
        ui::Yield();
        const ado::Field field = rs->Fields(i);
        const std::string& name = field.Name();
        if (!FunBool_ListedField(entry, name)) continue;
        const std::string type = std::to_string(field.Type());
        all.push_back(name);
        all_types.push_back(type);
        zeros.push_back(zero);
        if (name == "關聯日期" || name == "關聯代號" || name == name_column || name == period || name == code) continue;
        if (data.empty()) first_data = name;
        data.push_back("[" + SqlBracketName(name) + "]");
        data_types.push_back(type);
    }
    foundation::Sub_CloseRecordset(rs);

    TableDefinition& e = Catalogue().TableDefinitions[index];
    const long data_count = static_cast<long>(data.size());
    const long formula_count = e.FieldAttrA.empty() ? 0 : static_cast<long>(vb::Split(e.FieldAttrA, ",").size());
    for (auto [list, separator] : {std::pair{&e.FieldAttrA, ","},
                                   {&e.FieldAttrB, ","},
                                   {&e.FieldAttrC, "|"},
                                   {&e.FieldAttrD, "|"},
                                   {&e.FieldAttrE, ","},
                                   {&e.FieldAttrF, ","}})
        *list = Aligned(*list, separator, data_count, formula_count);
    e.AllFields = vb::Join(all, ",");
    e.AllFieldTypes = vb::Join(all_types, ",");
    e.ZeroForMissingList = vb::Join(zeros, ",");
    e.DataFields = vb::Join(data, ",");
    e.DataFieldTypes = vb::Join(data_types, ",");
    e.FirstDataField = first_data;
}

void Sub_FillKeyFields(std::size_t index, const std::string& database) {
    TableDefinition& e = Catalogue().TableDefinitions[index];
    if (!SameText(e.KeyFields, kNotComputed)) return;
    const std::string keys = FunStr_PrimaryKeyColumns(e.ViewName, database);
    Catalogue().TableDefinitions[index].KeyFields = keys;
}

std::string FunStr_PrimaryKeyColumns(const std::string& view_name, const std::string& database) {
    const std::string table = vb::Replace(vb::Replace(view_name, "[", ""), "]", "");
    ado::RecordsetPtr rs =
        foundation::FunRs_Execute(database + "..sp_pkeys @table_name = '" + SqlTextValue(table) + "'", "錯誤'160'：");
    if (!foundation::QueryRunner().QueryOk || !rs || rs->State() != ado::adStateOpen) return {};
    std::vector<std::string> columns;
    for (; !rs->Eof(); rs->MoveNext()) columns.push_back(vb::Trim(TextValue(rs->Fields("COLUMN_NAME").Value())));
    foundation::Sub_CloseRecordset(rs);
    return vb::Join(columns, ",");
}

std::string FunStr_TableDefDataFields(const std::string& key) {
    const std::optional<std::size_t> index = FindTableDefIndex(key);
    if (!index) return {};
    Sub_FillTableSource(*index, false);
    return TableEntries()[*index].DataFields;
}

}  // namespace qv::catalogue
