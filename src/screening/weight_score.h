// The score table of one concept-weight content row: the stocks ranked by one field of one data table on
// one period, kept in a ranking table of the screening (rank = automatic number), and the derived table
// that scores them from 100 (first place) down to 0 (last place), evenly spaced. Caller's thread; the
// queries and the ranking tables go through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::screening {

struct WeightScoreArgs {
    std::string Str_Date;             // screening date
    std::string Str_QvMenuId;         // the data table
    std::string Str_期間種類;         // "1" latest period, "2" periods back, else 期間 lists the periods
    std::string Str_期間;             // periods back, or the comma list of periods
    std::int16_t Int_期間數目 = 0;    // kind "1": how many latest periods the period query reads
    std::string Str_條件名稱;         // names the score column "<條件名稱>評分"
    std::string Str_欄位名稱;         // the data column, resolved
    std::string Str_欄位名稱編號;     // not read
    std::string Str_排序方式;         // "", asc or desc: the ranking order
    std::string Str_PeriodContext;    // the request's period letter, or empty
    std::string Str_LatestDateTable;  // whose latest period stands in for an empty date
    std::string Str_所屬樣本表;       // the row's sample table, or empty
    std::int16_t Int_ConvertCodes = 0;
};

// The derived score table aliased by the ranking table's number (TempTableCounter after the call), or the
// empty text when the table holds no period to rank on. A list of periods ranks each in turn and gives
// the table of the last. Restricted to CandidateCodeList unless it is empty or the whole sample.
std::string FunStr_WeightScoreSql(const WeightScoreArgs& args);

}  // namespace qv::screening
