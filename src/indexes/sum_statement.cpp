#include "indexes/sum_statement.h"

#include "foundation/query_runner.h"

namespace qv::indexes {

bool FunBool_ReadSumRow(const std::string& sql, std::string_view tag,
                        const std::function<void(ado::Recordset&)>& read) {
    ado::RecordsetPtr rs = foundation::FunRs_Execute(sql, tag);
    if (!foundation::QueryRunner().QueryOk) return false;
    if (rs && rs->State() == ado::adStateOpen && !rs->Eof()) read(*rs);
    foundation::Sub_CloseRecordset(rs);
    return true;
}

}  // namespace qv::indexes
