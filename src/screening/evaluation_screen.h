// The bull/bear evaluation screening: the stocks that a saved evaluation rates well enough on a set of
// dates. Date after date the evaluation table is built for the codes still in the running list and the
// codes whose 符合數量 or 評分 passes the comparison carry on; a stock remains only when it passes on every
// date. A failed query, an unusable stored setting or a run-time error raises ScreeningFailure. Caller's
// thread; queries go through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::screening {

struct EvaluationScreenArgs {
    std::string Str_Date;           // screening date
    std::string Str_所屬樣本表;     // the row's sample table, or empty
    std::string Str_期間種類;       // "1" latest dates, "2" dates back, else 期間 lists the dates
    std::string Str_期間;           // dates back, or the comma list of dates
    std::int16_t Int_期間數目 = 0;  // how many dates kinds "1" and "2" take
    std::string Str_評鑑編號;       // the evaluation
    std::string Str_RunningList;    // the codes screened
    std::string Str_比較欄位種類;   // "1" compares 符合數量, anything else 評分
    std::string Str_比較方式;       // =, <>, >, >=, < or <=
    float Sng_比較數值 = 0;
    std::string Str_CallerProgram;
    std::string Str_PeriodUnit;  // handed to the screening of the items
    std::string Str_ViewText;    // handed to the screening of the items
};

// The running list after the last date.
std::string FunStr_EvaluationScreen(const EvaluationScreenArgs& args);

// The statement of one date: the codes of the evaluation table of `date` whose compared column passes.
std::string FunStr_EvaluationFilterSql(const std::string& date, const EvaluationScreenArgs& args,
                                       const std::string& running);

}  // namespace qv::screening
