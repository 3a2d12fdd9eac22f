// Columns of content rows (see content_columns.h).
#include "screening/content_columns.h"

#include "catalogue/record_reader.h"

namespace qv::screening {

std::string FunStr_ColumnText(ado::Recordset& rows, std::string_view column) {
    const int index = rows.FieldIndex(column);
    return index < 0 ? std::string() : catalogue::TextValue(rows.Fields(static_cast<long>(index)).Value());
}

}  // namespace qv::screening
