// A catalogue table's settings and description as the two fixed arrays of texts that the query builders
// read (their element order is the contract with those readers), each built after the entry's lazily
// computed parts have been filled. Caller's thread; the fill queries go through the query runner.
#pragma once

#include <array>
#include <string>

#include "catalogue/table_definition.h"

namespace qv::catalogue {

// 0 DataFields, 1 FieldAttrA, 2 FieldAttrB, 3 OnePerPeriod ("True"/"False"), 4 DataFieldTypes, 5 FieldAttrE,
// 6 FieldAttrF, 7 FieldAttrC, 8 FieldAttrD, 9 ZeroForMissingList, 10 HyperlinkFields, 11 PeriodId, 12 CodeKind.
using TableFieldSettings = std::array<std::string, 13>;

// 0 PeriodId, 1 ViewName, 2 DisplayName, 3 ViewMode, 4 SingleItemField, 5 FirstDataField, 6 OnePerPeriod,
// 7 CodeKind, 8 FieldGroup, 9 CodeSourceTable, 10 DataFields, 11 AllFields, 12 AllFieldTypes, 13 SourceSql,
// 14 SampleTable, 15 KeyFields, 16 SelectionCategory, 17 ZeroForMissing, 18 OverviewPeriodMode,
// 19 IndexStock, 20 HiddenFields, 21 the period column (日期, 年月, 年季, 年度 by PeriodId, case ignored),
// 22 the code column (股票代號 for CodeKind "S", case ignored, else 代號), 23 HyperlinkFields,
// 24 SampleSystemAllCodes, 25 SingleItemSpecialFields, 26 LatestOnly. Flags as "True"/"False".
using TableDescription = std::array<std::string, 27>;

// The settings of the entry of the standard match for `key`, its table source filled first; 13 empty
// texts, with nothing filled, when no entry matches.
TableFieldSettings FunAry_TableSource(const std::string& key);

// The description of the entry of the standard match for `key`, its table source and key columns filled
// first; 27 empty texts, with nothing filled, when no entry matches.
TableDescription FunAry_TableDefDescription(const std::string& key);

// The entry of the standard match for `key` as FunAry_TableDefDescription describes it, its table source and
// key columns filled first; nothing, with nothing filled, when no entry matches. For a reader of a few of its
// parts: the reference holds until the catalogue changes.
const TableDefinition* FunRec_DescribedTableDef(const std::string& key);

}  // namespace qv::catalogue
