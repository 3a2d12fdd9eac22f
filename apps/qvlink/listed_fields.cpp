// The fields a command selects from a table (see listed_fields.h). Program's thread.
#include "listed_fields.h"

#include <algorithm>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/command_translator.h"
#include "catalogue/table_permissions.h"
#include "catalogue/table_sources.h"
#include "foundation/query_runner.h"
#include "platform/ado/provider.h"
#include "platform/tsql/lexer.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/recordset.h"

namespace qv::app {
namespace {

// Whether the T-SQL reader takes `field`, written bare, as that one name and nothing else.
bool ReadsAsOneName(const std::string& field) {
    try {
        const tsql::TokenList read = tsql::Tokenize(field);
        const std::vector<tsql::Token>& tokens = read.tokens;
        return tokens.size() == 2 && tokens[0].kind == tsql::TokenKind::Name && !tokens[0].reserved &&
               tokens[0].text == field;
    } catch (const ado::ProviderError&) {
        return false;  // an unclosed quote or bracket in the name
    }
}

}  // namespace

std::optional<std::vector<ListedField>> ListedFields(const std::string& table) {
    const catalogue::TableDefinition permitted =
        catalogue::FunRec_FindPermittedTable(catalogue::FunStr_StripBrackets(table, "[", "]"));
    if (permitted.ViewName.empty()) return std::nullopt;
    const std::optional<std::size_t> index = catalogue::FindTableDefIndex(permitted.QvMenuId);
    if (!index) return std::nullopt;
    // The catalogue's own entry: the permission list's copy leaves out what the field lists need.
    const catalogue::TableDefinition catalogued = catalogue::TableEntries()[*index];
    ado::RecordsetPtr view = foundation::FunRs_Execute("select top 0 * from " + permitted.ViewName, "錯誤'list'：");
    if (!foundation::QueryRunner().QueryOk || !view) return std::nullopt;
    std::vector<ListedField> fields;
    const auto add = [&](const std::string& name, int type) {
        const bool listed = std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.name == name; });
        if (!listed) fields.push_back({name, type});
    };
    for (long i = 0; i < view->Fields().Count(); ++i) {
        const ado::Field field = view->Fields(i);
        if (catalogue::FunBool_ListedField(catalogued, field.Name())) add(field.Name(), field.Type());
    }
    foundation::Sub_CloseRecordset(view);
    // A formula column is read through the entry's source, which the fill builds with its type.
    const std::vector<std::string> formulas = catalogue::FunAry_VisibleFormulaNames(catalogued);
    if (!formulas.empty()) {
        catalogue::Sub_FillTableSource(*index, false);
        const catalogue::TableDefinition& entry = catalogue::TableEntries()[*index];
        const std::vector<std::string> names = vb::Split(entry.AllFields, ",");
        const std::vector<std::string> types = vb::Split(entry.AllFieldTypes, ",");
        for (std::size_t i = 0; i < names.size(); ++i)
            if (std::find(formulas.begin(), formulas.end(), names[i]) != formulas.end())
                add(names[i], i < types.size() ? static_cast<int>(vb::Val(types[i])) : 0);
    }
    return fields;
}

std::vector<std::string> FieldsWrittenBare(const std::string& command) {
    std::vector<std::string> bare;
    const auto written_bare = [&](const std::string& field) {
        for (std::size_t at = command.find(field); at != std::string::npos; at = command.find(field, at + 1))
            if (at == 0 || command[at - 1] != '[') return true;
        return false;
    };
    for (const catalogue::TableDefinition& table : catalogue::PermittedEntries()) {
        if (command.find(table.DisplayName) == std::string::npos) continue;
        const std::optional<std::vector<ListedField>> fields = ListedFields(table.DisplayName);
        if (!fields) continue;
        for (const ListedField& field : *fields) {
            if (FieldAsWritten(field.name) == field.name) continue;
            if (std::find(bare.begin(), bare.end(), field.name) != bare.end()) continue;
            if (written_bare(field.name)) bare.push_back(field.name);
        }
    }
    return bare;
}

std::string FieldAsWritten(const std::string& field) {
    if (ReadsAsOneName(field)) return field;
    std::string bracketed = "[";
    for (const char c : field) bracketed += c == ']' ? std::string("]]") : std::string(1, c);
    return bracketed + "]";
}

std::string TypeName(int type) {
    switch (type) {
        case ado::adChar:
        case ado::adWChar:
        case ado::adVarChar:
        case ado::adLongVarChar:
        case ado::adVarWChar:
        case ado::adLongVarWChar: return "text";
        case ado::adSmallInt:
        case ado::adInteger:
        case ado::adUnsignedTinyInt:
        case ado::adBigInt: return "integer";
        case ado::adSingle:
        case ado::adDouble: return "number";
        case ado::adCurrency: return "money";
        case ado::adNumeric: return "decimal";
        case ado::adDate:
        case ado::adDBTimeStamp: return "date";
        case ado::adBoolean: return "boolean";
        case ado::adBinary:
        case ado::adVarBinary:
        case ado::adLongVarBinary: return "binary";
        default: return {};
    }
}

}  // namespace qv::app
