// Linear scans of the loaded catalogue. Caller's thread.
#include "catalogue/catalogue_lookups.h"

#include "catalogue/catalogue_state.h"
#include "catalogue/record_reader.h"
#include "catalogue/text_compare.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"

namespace qv::catalogue {
namespace {

// The first entry of the standard match, or none.
const TableDefinition* Find(const std::string& key) {
    const std::optional<std::size_t> index = FindTableDefIndex(key);
    // The pointer refers into the catalogue's own list, so use it at once and do not keep it
    // across a change to that list.
    return index ? &TableEntries()[*index] : nullptr;
}

// Reads one text member, chosen by the caller through a member pointer. No matching entry and an
// entry whose text is empty both give the empty text, so callers cannot tell them apart.
template <typename Member>
std::string Field(const std::string& key, Member member) {
    const TableDefinition* e = Find(key);
    return e ? e->*member : std::string();
}

// `member` of the matching entry when it is not empty, else `fallback`.
template <typename Member>
std::string FieldOr(const std::string& key, Member member, const char* fallback) {
    const TableDefinition* e = Find(key);
    return e && !(e->*member).empty() ? e->*member : std::string(fallback);
}

// The position of the first entry read through `view`, or none.
std::optional<std::size_t> FindByView(const std::string& view) {
    const TableDefinitionList& entries = TableEntries();
    // A view given without brackets also finds an entry stored with them: "V1" matches "[V1]". The
    // reverse does not hold, as brackets are never removed from `view`.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (SameText(view, entries[i].ViewName) || SameText("[" + view + "]", entries[i].ViewName)) return i;
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> FindTableDefIndex(const std::string& key) {
    // Drops a four-character code in front of an id: "W00137" leaves "37". This resolves the
    // joined form FunStr_TableDefMenuIdByName returns for a custom table when its code has four
    // characters.
    const std::string rest = vb::Mid(key, 5);
    const SameTextAs same_as_key(key), same_as_rest(rest);
    const TableDefinitionList& entries = TableEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TableDefinition& e = entries[i];
        // All three tests are made on one entry before moving to the next, so an earlier entry
        // that matches only by its id wins over a later one whose code equals the key. The order
        // of the catalogue therefore matters.
        if (same_as_key(e.QvMenuId) || same_as_key(e.Id) || same_as_rest(e.Id)) return i;
    }
    return std::nullopt;
}

std::string FunStr_TableDefSampleCode(const std::string& key) {
    return Field(key, &TableDefinition::SampleCode);
}

std::string FunStr_TableDefViewName(const std::string& key) {
    return Field(key.empty() ? std::string("B001") : key, &TableDefinition::ViewName);
}

TableDefinition FunRec_TableDef(const std::string& key) {
    const TableDefinition* e = Find(key);
    // Being a copy, the result can be changed without touching the catalogue; use the Sub_Set
    // functions to alter an entry.
    return e ? *e : TableDefinition{};
}

std::array<std::string, 2> FunAry_SampleCodes(const std::string& key) {
    const TableDefinition* e = Find(key);
    if (!e) return {};
    return {e->SampleAllCodes, e->SampleSelectedCodes};
}

std::string FunStr_TableDefAllCodes(const std::string& key) {
    return Field(key, &TableDefinition::SampleSystemAllCodes);
}
std::string FunStr_TableDefFilterCondition(const std::string& key) {
    return Field(key, &TableDefinition::AllCodesFilterCondition);
}
std::string FunStr_TableDefFilterIndex(const std::string& key) {
    return Field(key, &TableDefinition::AllCodesFilterIndex);
}
std::string FunStr_TableDefFilterWarrant(const std::string& key) {
    return Field(key, &TableDefinition::AllCodesFilterWarrant);
}
std::string FunStr_TableDefIndexStock(const std::string& key) {
    return Field(key, &TableDefinition::IndexStock);
}

std::string FunStr_TableDefPeriodId(const std::string& key) {
    // Both handlers raise the same number 999, so the original error number is lost and only its
    // text is carried on. The first takes the text from `description`, the second from what().
    try {
        return Field(key, &TableDefinition::PeriodId);
    } catch (const vb::Error& e) {
        throw vb::Error(999, "無法取得週期編號:" + e.description);
    } catch (const std::exception& e) {
        throw vb::Error(999, std::string("無法取得週期編號:") + e.what());
    }
}

std::string FunStr_TableDefDailyQvMenuId(const std::string& key) {
    // The default applies when no entry matches and also when the matching entry leaves this
    // column empty; the change and close columns below work the same way.
    return FieldOr(key, &TableDefinition::DailyCloseQvMenuId, "M061");
}
std::string FunStr_TableDefDailyChangeCol(const std::string& key) {
    return FieldOr(key, &TableDefinition::DailyChangeColumn, "漲幅(%)");
}
std::string FunStr_TableDefDailyOtherCol(const std::string& key) {
    return Field(key, &TableDefinition::DailyOtherColumns);
}
std::string FunStr_TableDefDailyCloseCol(const std::string& key) {
    return FieldOr(key, &TableDefinition::DailyCloseColumn, "收盤價");
}

// The index is found in TableEntries() but used on Catalogue().TableDefinitions, so both must give
// the same entries in the same order. An unknown key changes nothing.
void Sub_SetSampleSelection(const std::string& key, const std::string& selection) {
    if (const std::optional<std::size_t> index = FindTableDefIndex(key))
        Catalogue().TableDefinitions[*index].SampleSelectedCodes = selection;
}

std::string FunStr_TableDefMenuIdByName(const std::string& name) {
    // Former names are translated first, so a name saved before a table was renamed still finds
    // its entry.
    const std::string current = FunStr_NewTableName(vb::Trim(name));
    for (const TableDefinition& e : TableEntries()) {
        if (!SameText(current, e.DisplayName)) continue;
        // A code starting with W, in either case, marks a custom table, and its id is appended:
        // "W001" with id "37" returns "W00137".
        const bool custom = !e.QvMenuId.empty() && (e.QvMenuId[0] == 'W' || e.QvMenuId[0] == 'w');
        return custom ? e.QvMenuId + e.Id : e.QvMenuId;
    }
    return {};
}

std::string FunStr_SampleOrderColumn(const std::string& view) {
    if (view.empty()) return "股票代號";
    const std::optional<std::size_t> index = FindByView(view);
    if (!index) return {};
    const TableDefinition& e = TableEntries()[*index];
    // A sort column named by the entry takes precedence; only without one does the kind of code
    // decide.
    if (!e.CodeSourceOrder.empty()) return e.CodeSourceOrder;
    return SameText(e.CodeKind, "S") ? "股票代號" : "代號";
}

void Sub_SetSampleCodes(const std::string& view, const std::string& codes) {
    const std::optional<std::size_t> index = FindByView(view);
    if (!index) return;
    TableDefinition& e = Catalogue().TableDefinitions[*index];
    e.SampleAllCodes = codes;
    // A selection already made is kept, even if it names codes that are not in the new list.
    if (e.SampleSelectedCodes.empty()) e.SampleSelectedCodes = codes;
}

bool FunBool_TableDefFlag(const std::string& sample_table) {
    // An entry that is not visible does not end the search, since a later one may share the same
    // sample table.
    for (const TableDefinition& e : TableEntries())
        if (SameText(sample_table, e.SampleTable) && e.Visible) return true;
    return false;
}

std::string FunStr_NewTableName(const std::string& name) {
    if (name.empty()) return name;
    // A name that is already current returns without a query. This comparison is exact, so a name
    // differing only in case still goes to the server.
    for (const TableDefinition& e : TableEntries())
        if (e.DisplayName == name) return name;
    // The name is a value inside the statement: its quotes are doubled so it stays one literal.
    ado::RecordsetPtr rs = foundation::FunRs_Execute("select 新表格名稱 from " + FunStr_TableDefViewName("A067") +
                                                         " where 舊表格名稱='" + foundation::SqlTextValue(name) + "' ",
                                                     "錯誤'226'：");
    // A failed query, like one without a row, gives back the name as it came in, so callers go on
    // with the text they had.
    if (!foundation::QueryRunner().QueryOk) return name;
    std::string result = name;
    if (rs && rs->State() == ado::adStateOpen && !rs->Eof()) result = TextValue(rs->Fields(0L).Value());
    foundation::Sub_CloseRecordset(rs);
    return result;
}

TableDefinition FunRec_SampleDef(const std::string& code) {
    // Unlike the standard match, this compares the code alone, with case, and never looks at Id.
    for (const TableDefinition& e : TableEntries())
        if (e.QvMenuId == code) return e;
    return {};
}

std::string FunStr_CodeColumn(const std::string& code) {
    if (code.empty()) return "股票代號";
    // An unknown code gets the blank entry, whose kind is not "S", and so yields "代號". The kind is
    // compared with case here, whereas FunStr_SampleOrderColumn ignores it.
    return FunRec_SampleDef(code).CodeKind == "S" ? "股票代號" : "代號";
}

}  // namespace qv::catalogue
