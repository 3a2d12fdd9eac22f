#include "indexes/series_values.h"

#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "indexes/computed_values.h"
#include "platform/vb/conversions.h"
#include "qvlink/errors.h"

namespace qv::indexes {

std::string SeriesTable(const std::string& face) {
    const std::string& view = catalogue::Views().View_B021;
    return face == "O" ? view + "2" : view;
}

FirstField ReadFirstField(std::string_view sql, std::string_view tag) {
    FirstField field;
    ado::RecordsetPtr recordset = foundation::FunRs_Execute(sql, tag);
    field.ok = foundation::QueryRunner().QueryOk;
    if (field.ok && recordset && recordset->State() == ado::adStateOpen && !recordset->Eof()) {
        field.found = true;
        field.value = recordset->Fields(0L).Value();
    }
    foundation::Sub_CloseRecordset(recordset);
    return field;
}

double NumberValue(const FirstField& field) {
    return NumberValue(field.value);
}

double NumberValue(const vb::Variant& value) {
    return NumberOf(vb::TextOf(value));
}

ado::Recordset& Opened(const ado::RecordsetPtr& recordset) {
    if (!recordset) vb::Raise(91);
    return *recordset;
}

std::string SingleNumber(float value) {
    return vb::SingleText(value);
}

std::string DoubleNumber(double value) {
    return vb::NumberText(value);
}

std::string LogLines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

}  // namespace qv::indexes
