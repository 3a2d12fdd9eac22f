// Period conversion and the release calendar. Caller's thread.
#include "catalogue/period_availability.h"

#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/condition_sources.h"
#include "catalogue/record_reader.h"
#include "catalogue/table_sources.h"
#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/system/thread_state.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

using foundation::FunRs_Execute;
using foundation::QueryRunner;

// The whole number VB's Val reads from `text` (0 when it does not begin with one).
long NumberIn(std::string_view text) {
    return vb::CLng(vb::Val(text));
}

std::string TwoDigits(long number) {
    return fmt::format("{:02d}", number);
}

// The first column of the first row, trimmed; empty when there is no row. Nothing when the query failed.
std::optional<std::string> NewestValue(const std::string& sql, std::string_view tag) {
    ado::RecordsetPtr rs = FunRs_Execute(sql, tag);
    if (!QueryRunner().QueryOk) {
        foundation::Sub_CloseRecordset(rs);
        return std::nullopt;
    }
    std::string value;
    if (rs && rs->State() == ado::adStateOpen && !rs->Eof()) value = vb::Trim(TextValue(rs->Fields(0L).Value()));
    foundation::Sub_CloseRecordset(rs);
    return value;
}

std::string Converted(const std::string& target, const std::string& source, const std::string& value) {
    const std::string first4 = vb::Left(value, 4);
    const long mm = NumberIn(vb::Mid(value, 5, 2));
    if (target == "D") {
        if (source == "M") return value + "31";
        if (source == "Q") return first4 + TwoDigits(mm * 3) + "31";
        if (source == "Y") return first4 + "1231";
    } else if (target == "M") {
        if (source == "D") return vb::Left(value, 6);
        if (source == "Q") return first4 + TwoDigits(mm * 3);
        if (source == "Y") return first4 + "12";
    } else if (target == "Q") {
        if (source == "D" || source == "M") return first4 + TwoDigits((mm + 2) / 3);
        if (source == "Y") return first4 + "04";
    } else if (target == "Y") {
        if (source == "D" || source == "M" || source == "Q") return first4;
    }
    return value;
}

// Reads the calendar rows of `code` into the cache, detached from the connection. False when the query
// failed: the held rows are dropped and the rest of the cache stays.
bool HoldCalendar(PeriodAvailabilityState& state, const std::string& code) {
    ado::RecordsetPtr rs = FunRs_Execute("SELECT * FROM " + Views().View_A187 + " WHERE [QvMenuID] = '" +
                                             foundation::SqlTextValue(code) + "' ORDER BY  取得資料日期 DESC ",
                                         "錯誤'41'：");
    if (!QueryRunner().QueryOk || !rs || rs->State() != ado::adStateOpen) {
        foundation::Sub_CloseRecordset(rs);
        state.ReleaseCalendarRows.reset();
        return false;
    }
    rs->SetActiveConnection(nullptr);
    state.ReleaseCalendarRows = rs;
    state.LastPeriodMenuId = code;
    return true;
}

// Whether the current calendar row's period belongs to the previous year (a Null flag does not).
bool CrossesYear(ado::Recordset& rows) {
    const vb::Variant& flag = rows.Fields("是否跨年").Value();
    return !flag.IsNull() && !flag.IsEmpty() && vb::CBool(flag);
}

// The answer from the held calendar rows for a date of `year` whose release-day part is `tail`.
std::string FromCalendar(ado::Recordset& rows, const std::string& year, const std::string& tail,
                         const std::string& kind) {
    const std::string in_year =
        "西元年起 <= '" + foundation::SqlTextValue(year) + "' AND 西元年迄>='" + foundation::SqlTextValue(year) + "'";
    const long year_number = NumberIn(year);
    rows.SetFilter("取得資料日期 < '" + foundation::SqlTextValue(tail) + "' AND " + in_year);
    if (!rows.Eof()) {
        // The year's last release day before the date.
        const std::string suffix = TextValue(rows.Fields("日期後資料月季年").Value());
        if (CrossesYear(rows))
            return kind == "Y" ? std::to_string(year_number - 1) : std::to_string(year_number - 1) + suffix;
        return kind == "Y" ? year : year + suffix;
    }
    // The date lies before the year's first release day: the year's last release day holds.
    rows.SetFilter(in_year);
    if (rows.Eof()) return {};
    if (kind == "Y") return std::to_string(year_number - 2);
    return std::to_string(year_number - 1) + TextValue(rows.Fields("日期後資料月季年").Value());
}

}  // namespace

PeriodAvailabilityState& PeriodAvailability() {
    return ThreadState<PeriodAvailabilityState>();
}

std::string GFunStr_LatestPeriodDate(const std::string& target, const std::string& source, const std::string& value,
                                     const std::string& table) {
    if (!value.empty()) return Converted(target, source, value);
    if (!table.empty()) {
        const std::string column = FunStr_PeriodColumn(source);
        const std::optional<std::string> newest =
            NewestValue("SELECT top 1 " + column + " FROM  " + table + " order by " + column + " desc", "錯誤'10'：");
        return newest ? Converted(target, source, *newest) : std::string();
    }
    const std::optional<std::string> newest =
        NewestValue("SELECT top 1 日期 FROM  " + Catalogue().DailyQuoteView + " order by 日期 desc", "錯誤'11'：");
    return newest ? Converted(target, "D", *newest) : std::string();
}

std::string GFunStr_DataPeriodAsOfDate(const std::string& date, const std::string& code, const std::string& dateKind,
                                       const std::string& column, const std::string& table) {
    if (date.empty()) return {};
    PeriodAvailabilityState& state = PeriodAvailability();
    // The answer depends on the date kind too: a date read as a quarter is another day than as a month.
    if (date == state.LastPeriodDate && code == state.LastPeriodMenuId && dateKind == state.LastPeriodDateKind)
        return state.LastPeriodResult;
    const std::string year = vb::Left(date, 4);
    std::string tail = vb::Mid(date, 5);
    if (dateKind == "Q") tail = TwoDigits(NumberIn(tail) * 3) + "31";
    const std::string kind = FunStr_TableDefPeriodId(code);
    const bool held = state.ReleaseCalendarRows && state.ReleaseCalendarRows->State() == ado::adStateOpen;
    if ((code != state.LastPeriodMenuId || !held) && !HoldCalendar(state, code)) return {};
    ado::Recordset& rows = *state.ReleaseCalendarRows;
    std::string result;
    if (rows.RecordCount() == 0) {
        result = dateKind.empty() ? date
                                  : Conditions().latest_value_not_after(
                                        column, table, GFunStr_LatestPeriodDate(kind, dateKind, date, ""));
    } else {
        try {
            result = FromCalendar(rows, year, tail, kind);
        } catch (...) {
            rows.SetFilter(0);
            throw;
        }
    }
    rows.SetFilter(0);
    state.LastPeriodDate = date;
    state.LastPeriodDateKind = dateKind;
    state.LastPeriodResult = result;
    return result;
}

}  // namespace qv::catalogue
