// Which period of a table a given day corresponds to: a period text converted from one period kind to
// another (after reading a table's newest period when none is given), and the newest period of a table
// whose data was complete on a day, from the server's release calendar (A187). The calendar rows of the
// last table asked and the last answer are kept per client thread across requests, detached from the
// connection; the calendar is read again only when another table is asked. Caller's thread; queries go
// through the query runner's shared connection.
#pragma once

#include <string>

#include "qvlink/recordset.h"

namespace qv::catalogue {

struct PeriodAvailabilityState {
    std::string LastPeriodDate;             // the date of the last answered call
    std::string LastPeriodMenuId;           // the table code whose calendar rows are held
    std::string LastPeriodDateKind;         // the date kind of the last answered call
    std::string LastPeriodResult;           // the last answer
    ado::RecordsetPtr ReleaseCalendarRows;  // calendar rows of LastPeriodMenuId, latest release day first
};

// This thread's period cache; it outlives the request.
PeriodAvailabilityState& PeriodAvailability();

// `value` of period kind `source` as a text of kind `target` (D, M, Q, Y); a month or quarter end as a day
// always takes day 31. An empty `value` is first read as the newest period of `table`, or as the newest
// 日期 of the daily quotes when `table` is empty too; a failed read gives the empty text.
std::string GFunStr_LatestPeriodDate(const std::string& target, const std::string& source, const std::string& value,
                                     const std::string& table);

// The newest period of table `code` whose data was complete on `date` (of kind `dateKind`: empty for a
// day, "Q" for a quarter), from the release calendar. A table without calendar rows answers `date` for
// an empty kind, else the newest `column` of `table` not after the date converted to the table's period.
// A call with the date, code and kind of the last answer gets that answer again without reading.
std::string GFunStr_DataPeriodAsOfDate(const std::string& date, const std::string& code, const std::string& dateKind,
                                       const std::string& column, const std::string& table);

}  // namespace qv::catalogue
