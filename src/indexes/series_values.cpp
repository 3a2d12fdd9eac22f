#include "indexes/series_values.h"

#include <charconv>
#include <cmath>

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

namespace {

// The significant digits of the shortest text that reads back as `x` (finite, not zero).
int ShortestDigits(double x) {
    char buffer[40];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr;
    int digits = 0;
    for (const char* at = buffer; at != end && *at != 'e'; ++at) digits += *at >= '0' && *at <= '9';
    return digits;
}

}  // namespace

double NumberValue(const vb::Variant& value) {
    // A double that reads back from a text of at most fifteen significant digits is what its text of fifteen
    // digits (CStr) reads back as: that text is the same decimal number, so it is not written and read.
    if (value.Type() == vb::VarType::Double) {
        const double x = value.Double();
        if (x == 0) return 0.0;
        if (std::isfinite(x) && ShortestDigits(x) <= 15) return x;
    }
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
