// The column names of the quarterly statements (M520, table sysqesly_ifrs) and of the quarterly report of
// the portfolio indices (M145, table sysqproperty), kept once here, character for character as the
// quarterly builders write them: some names begin with U+3000 or an ASCII blank and some carry U+2013.
// Pure data; safe on any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::sampledb {

// The 37 amount columns of the classic statements, in thousands.
const std::vector<std::string_view>& ClassicStatementColumns();
// The 45 amount columns of the IFRS statements, in thousands.
const std::vector<std::string_view>& IfrsStatementColumns();
// The columns of sysqesly_ifrs after its keys: the classic columns, then the IFRS columns not among them.
std::vector<std::string_view> StatementColumns();

// The 53 classic and the 65 IFRS columns of the quarterly index report.
const std::vector<std::string_view>& ClassicQuarterlyReportColumns();
const std::vector<std::string_view>& IfrsQuarterlyReportColumns();

// CREATE TABLE batches of sysqesly_ifrs and sysqproperty.
std::string StatementTableScript();
std::string QuarterlyReportTableScript();

}  // namespace qv::sampledb
