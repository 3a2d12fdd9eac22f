// The period ranking and period change statements: each stock's value of one field on the first period
// of a window ([1]) and on its last period ([2]), the change between them as an absolute value or a
// percentage, and then either the first places of that change (rising or falling) or the stocks whose
// change passes a threshold. The first column is the code. Caller's thread; the window's period queries
// go through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::screening {

// One period-ranking or period-change content row and the screening it belongs to.
struct PeriodRankRequest {
    std::string ScreenDate;
    std::string PreviousList;  // not read
    std::string JoinWord;      // not read
    std::string QvMenuId;      // the data table
    std::string FieldFormula;  // the data column, resolved
    std::string Direction;     // 漲 or 增 (rises), 跌 or 減 (falls)
    std::string ChangeUnit;    // 絕對值 or 百分比
    std::string PeriodKind;    // "1" latest periods, "2" periods back, else Period gives start and end
    std::string Period;        // periods back, or "<start>,<end>"
    std::int16_t PeriodCount = 0;
    // The stored 選取前多少名: the ranking's "top <n>[ percent]", or the change's threshold (an operator
    // >, = or < followed by a number).
    std::string TopClause;
    std::string ContextCode;      // the request's period letter, or empty
    std::string LatestDateTable;  // whose latest period stands in for an empty date
    std::string SampleTable;      // the row's sample table, or empty
    std::int16_t ConversionFlag = 0;
    std::int16_t SampleMode = 1;  // ranking only: 2 within the group selection, 3 within ScreenCodeList
};

// The first places of the change, largest rises for 漲 and 增, largest falls for 跌 and 減.
std::string FunStr_PeriodRankSql(const PeriodRankRequest& request);

// The stocks whose change passes the threshold; for a fall the threshold is the size of the fall.
std::string FunStr_PeriodChangeSql(const PeriodRankRequest& request);

}  // namespace qv::screening
