#include "indexes/report_row.h"

#include "foundation/query_runner.h"
#include "qvlink/recordset.h"

namespace qv::indexes {

bool FunBool_StoreReportRow(const std::string& select_sql, std::string_view tag, const ReportRowKey& key,
                            const ReportValues& values) {
    ado::RecordsetPtr row = foundation::FunRs_OpenRecordset(select_sql, ado::adOpenKeyset, ado::adLockOptimistic, tag);
    if (!row) return false;
    if (row->Eof()) {
        row->AddNew();
        row->Fields(key.period_column).SetValue(vb::Variant(key.period));
        row->Fields("代號").SetValue(vb::Variant(key.code));
    }
    for (const ReportValue& value : values) row->Fields(value.column).SetValue(value.value);
    row->Update();
    foundation::Sub_CloseRecordset(row);
    return true;
}

}  // namespace qv::indexes
