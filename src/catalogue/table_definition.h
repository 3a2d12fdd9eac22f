// One entry of the table catalogue (TableDefinition: sixty fields per table or report) and the marker
// that stands for a value not computed yet. Plain data; copies travel freely between callers of one thread.
#pragma once

#include <string>
#include <string_view>

namespace qv::catalogue {

// These six characters in a field mean "not computed yet"; the table sources fill it on first use.
inline constexpr std::string_view kNotComputed = "<NULL>";

struct TableDefinition {
    std::string Id;           // sysqan.編號
    std::string QvMenuId;     // table code (M002, A058 …); "W…" codes are custom tables
    std::string DisplayName;  // name written in client commands
    std::string SpareText;
    std::string ViewName;   // the table or view that queries read
    std::string SourceSql;  // FROM source with formula columns (lazy)
    std::string CodeKind;   // "S": keyed by 股票代號; otherwise by 代號
    std::string PeriodId;   // D, M, Q, Y …; "Z" when there is no period column
    std::string MenuCategory2;
    bool Visible = false;
    bool MainTableMark = false;
    std::string AllFields;  // lazy field lists …
    std::string AllFieldTypes;
    std::string DataFields;
    std::string FieldAttrA;
    std::string FieldAttrB;
    std::string FieldAttrC;
    std::string FieldAttrD;
    std::string DataFieldTypes;
    std::string FieldAttrE;
    std::string FieldAttrF;
    std::string FirstDataField;  // … up to here
    std::string ViewMode;
    std::string FieldGroup;  // 欄位組別 of the joined header row; "0" without one
    std::string SingleItemField;
    bool OnePerPeriod = false;
    std::string CodeSourceTable;  // sample view that supplies this table's codes
    std::string SelectionCategory;
    std::string Scope;  // 權限 of the joined header row; "\系統的" without one
    std::string TableId;
    std::string SystemVariables;  // only for the caller "QvTrans"
    std::string UsedVariables;    // only for the caller "QvTrans"
    std::string SampleCode;
    std::string OverviewPeriodMode;
    std::string SampleTable;
    std::string SampleAllCodes;  // quoted code list of the sample's members
    std::string SampleSelectedCodes;
    std::string KeyFields;
    bool ZeroForMissing = false;
    std::string ZeroForMissingList;
    std::string IndexStock;
    std::string DailyCloseQvMenuId;
    std::string DailyChangeColumn;
    std::string DailyOtherColumns;
    std::string DailyCloseColumn;
    std::string HiddenFields;
    std::string HyperlinkFields;
    std::string LatestPerCode;
    std::string CellwiseFields;
    std::string LatestOnly;
    std::string SampleIncludesDelisted;
    std::string SampleSystemAllCodes;
    std::string AllCodesFilterCondition;
    std::string AllCodesFilterIndex;
    std::string AllCodesFilterWarrant;
    std::string CodeSourceOrder;
    std::string SingleItemEnabled;
    std::string SingleItemSpecialFields;
    std::string TablePath;
    std::string ThirdKeySampleTable;

    // Puts the marker into the twelve fields filled on first use.
    void MarkFieldListsNotComputed();

    bool operator==(const TableDefinition&) const = default;
};

inline void TableDefinition::MarkFieldListsNotComputed() {
    for (std::string* field : {&SourceSql, &AllFields, &AllFieldTypes, &DataFields, &FieldAttrA, &FieldAttrB,
                               &FieldAttrC, &FieldAttrD, &DataFieldTypes, &FieldAttrE, &FieldAttrF, &FirstDataField})
        *field = kNotComputed;
}

}  // namespace qv::catalogue
