// The top-N ranking statement: for each period a derived table keeps the first rows of one field in the
// requested order; the tables are left-joined on the code to the first one, and a code qualifies when it
// is in any table (period calculation "0") or in every table (any other value). Its first column is the
// code. Used for concept-ranking rows and the field-condition builder's rank rows (mode "F": a custom
// report whose description the caller gives). Caller's thread; period queries go through the query
// runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/table_description.h"

namespace qv::screening {

struct RankTopArgs {
    std::string Str_Date;                     // screening date
    std::string Str_QvMenuId;                 // the data table
    std::string Str_期間種類;                 // "1" latest periods, "2" periods back, else 期間 lists them
    std::string Str_期間;                     // periods back, or the comma list of periods
    std::int16_t Int_期間數目 = 0;            // how many periods kinds "1" and "2" take
    std::string Str_TopText;                  // "top <n>[ percent]": the rows each period keeps
    std::int16_t Int_選股樣本方式 = 0;        // 2: within the group selection, 3: within ScreenCodeList
    std::string Str_Alias;                    // the name of the value column
    std::string Str_欄位名稱;                 // the data column, resolved
    std::string Str_SortWord;                 // "", asc or desc
    std::string Str_PeriodContext;            // the request's period letter, or empty
    std::string Str_LatestDateTable;          // whose latest period stands in for an empty date
    std::string Str_所屬樣本表;               // the row's sample table, or empty
    std::string Str_Mode;                     // "F": Description is the table, one period-less table
    catalogue::TableDescription Description;  // mode "F" only
    std::string Str_PeriodRule;               // the user's period rule
    std::string Str_期間計算方式;             // "0" any period, else every period
    std::int16_t Int_ConvertCodes = 0;
};

// The statement, or the empty text when a period query finds no period.
std::string FunStr_RankTopSql(const RankTopArgs& args);

}  // namespace qv::screening
