// Table settings and description arrays. Caller's thread.
#include "catalogue/table_description.h"

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/table_sources.h"
#include "catalogue/text_compare.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

std::string FlagText(bool flag) {
    return flag ? "True" : "False";
}

}  // namespace

TableFieldSettings FunAry_TableSource(const std::string& key) {
    const std::optional<std::size_t> index = FindTableDefIndex(key);
    if (!index) return {};
    Sub_FillTableSource(*index, false);
    const TableDefinition& e = TableEntries().at(*index);
    return {e.DataFields, e.FieldAttrA, e.FieldAttrB, FlagText(e.OnePerPeriod), e.DataFieldTypes,  e.FieldAttrE,
            e.FieldAttrF, e.FieldAttrC, e.FieldAttrD, e.ZeroForMissingList,     e.HyperlinkFields, e.PeriodId,
            e.CodeKind};
}

const TableDefinition* FunRec_DescribedTableDef(const std::string& key) {
    const std::optional<std::size_t> index = FindTableDefIndex(key);
    if (!index) return nullptr;
    Sub_FillTableSource(*index, false);
    Sub_FillKeyFields(*index, "D06");
    return &TableEntries().at(*index);
}

TableDescription FunAry_TableDefDescription(const std::string& key) {
    const TableDefinition* found = FunRec_DescribedTableDef(key);
    if (!found) return {};
    const TableDefinition& e = *found;
    return {e.PeriodId,
            e.ViewName,
            e.DisplayName,
            e.ViewMode,
            e.SingleItemField,
            e.FirstDataField,
            FlagText(e.OnePerPeriod),
            e.CodeKind,
            e.FieldGroup,
            e.CodeSourceTable,
            e.DataFields,
            e.AllFields,
            e.AllFieldTypes,
            e.SourceSql,
            e.SampleTable,
            e.KeyFields,
            e.SelectionCategory,
            FlagText(e.ZeroForMissing),
            e.OverviewPeriodMode,
            e.IndexStock,
            e.HiddenFields,
            FunStr_PeriodColumn(vb::UCase(e.PeriodId)),
            SameText(e.CodeKind, "S") ? "股票代號" : "代號",
            e.HyperlinkFields,
            e.SampleSystemAllCodes,
            e.SingleItemSpecialFields,
            e.LatestOnly};
}

}  // namespace qv::catalogue
