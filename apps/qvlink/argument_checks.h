// The checks the host program makes of a command's arguments before it calls a member, so that a wrong
// argument is refused with the way out (status 2) instead of answering quietly. Pure; any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::app {

// The kind without the "E" that asks for the call's level logs.
std::string PlainKind(const std::string& kind);

// Whether `kind` (an "E" in front allowed) is one of `accepted`, compared exactly as the members compare.
bool IsAcceptedKind(const std::string& kind, std::span<const std::string_view> accepted);

// Whether `day` is eight digits that name a day of the calendar (yyyymmdd).
bool IsCalendarDay(std::string_view day);

// Whether `date` is a date of a report's period as QvData compares it: empty or 最近一日 (the latest), or
// digits only: yyyymmdd (a day of the calendar), yyyymm or yyyy0q, or yyyy.
bool IsReportPeriod(std::string_view date);

// A stock list as the code list a kind 9 screening starts from: codes of letters and digits separated by
// commas, each in single quotes or bare ("2330,2603" or "'2330','2603'"), written "'2330','2603'"; nothing
// when the text is no such list.
std::optional<std::string> QuotedCodeList(std::string_view stocks);

}  // namespace qv::app
