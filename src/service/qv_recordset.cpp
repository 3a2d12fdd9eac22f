// QvRecordset: the recordset holder of the client. Used on its object's thread only.
#include "qvlink/qv_recordset.h"

namespace qv {

ado::RecordsetPtr QvRecordset::get_QvRecordset() {
    if (!recordset_) recordset_ = std::make_shared<ado::Recordset>();
    return recordset_;
}

}  // namespace qv
