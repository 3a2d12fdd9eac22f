// The statement of one field-condition content row (faces "1"-"4" fundamental, chip, technical and news,
// "8" single event, "F" custom report): the code column and table of the result, the period column and the
// effective date of the row's table, then the operator family's statement, whose first column lists the
// codes that meet the row on the date. A row whose settings cannot go into SQL safely, or whose window
// query fails, gives an "Error_" text instead of a statement, with the reason logged. Caller's thread;
// lookups go through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::screening {

// A query the statement needs (the window of periods) failed: the answer is kScreeningQueryFailed.
// A stored setting (operator, compare value, period, analysis class, table) cannot be used.
inline constexpr const char* kFieldSettingError = "Error_篩選條件的設定錯誤！:7";
// The row needs a builder that this system does not offer for it.
inline constexpr const char* kFieldFamilyUnavailable = "Error_此類篩選條件無法執行！:6";

// The arguments of one row, in the order the screening service hands them on.
struct FieldConditionArgs {
    std::string Str_Date;           // screening date, eight digits
    std::string Str_RunningList;    // the running list (ScreenCodeList for rank rows)
    std::string Str_JoinWord;       // the caller's join word; not read
    std::string Str_QvMenuId;       // the table code (face "F": the custom report)
    std::string Str_分析類別;       // "1" value conditions, "2" moving averages, "3" rank
    std::string Str_比較方式;       // the operator (rank rows: the sort order)
    std::string Str_比較數值;       // compare value (rank rows: how many to keep)
    std::string Str_比較單位;       // "絕對值" or "百分比"
    std::string Str_欄位名稱一;     // field one, resolved
    std::string Str_欄位名稱二;     // field two, resolved; "- - 不選擇 - -" for none
    std::string Str_期間種類;       // "1" last N periods, "2" one period N back, else 期間 lists the periods
    std::string Str_期間;           // the periods, or how many periods back
    std::int16_t Int_期間數目 = 0;  // number of periods
    std::int16_t Int_MA1 = 0;
    std::int16_t Int_MA2 = 0;
    std::string Str_期間計算方式;       // "0"/"1"/empty per row, "2" sum, "3" average
    std::string Str_SampleView;         // face "8": the view the event's codes come from
    std::string Str_哪一面;             // the face
    std::string Str_PeriodContext;      // the request's period letter ("D") or empty
    std::string Str_CategorySource;     // not empty: codes are 分類代號 and no code table is joined
    std::string Str_事件提示所選代號;   // face "8": the code the event is evaluated for
    std::string Str_所屬樣本表;         // the row's sample table, or empty
    std::string Str_BuilderArg4;        // handed on to the rank builder
    std::int16_t Int_ConvertCodes = 0;  // -1: codes quoted on the date
};

// The statement of the row; the empty text when the table holds no period for the date; an "Error_"
// text when the row cannot be built.
std::string FunStr_FieldConditionSql(const FieldConditionArgs& args);

}  // namespace qv::screening
