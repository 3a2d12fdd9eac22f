// QvRecordset (ProgID "QVDATA.QvRecordset"): a holder through which a client passes a recordset around.
// Apartment-threaded: an object is used on the thread that made it.
#pragma once

#include "qvlink/com.h"
#include "qvlink/recordset.h"

namespace qv {

class QvRecordset : public vb::Object {
public:
    // The stored recordset; when none is stored, a new, empty, closed one is made, kept and returned.
    ado::RecordsetPtr get_QvRecordset();
    // Stores the reference (an empty one too).
    void putref_QvRecordset(ado::RecordsetPtr recordset) { recordset_ = std::move(recordset); }

private:
    ado::RecordsetPtr recordset_;
    com::LiveObject live_;
};

}  // namespace qv
