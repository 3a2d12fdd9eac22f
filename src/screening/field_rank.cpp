// The rank rows of field conditions (see field_rank.h).
#include "screening/field_rank.h"

#include "platform/vb/conversions.h"
#include "screening/rank_top.h"
#include "screening/screening_lists.h"
#include "screening/screening_options.h"

namespace qv::screening {

std::string FunStr_FieldRankSql(const FieldConditionArgs& args, const catalogue::TableDescription& report) {
    const std::string count = args.Str_比較數值.empty() ? "0" : args.Str_比較數值;
    const bool every = vb::Val(count) == 0;
    RankTopArgs rank;
    rank.Str_TopText = "top " + (every ? std::string("100") : count);
    if (every || args.Str_比較單位 == "百分比") rank.Str_TopText += " percent ";
    Screening().ScreenCodeList = args.Str_RunningList;
    rank.Str_Date = args.Str_Date;
    rank.Str_QvMenuId = args.Str_QvMenuId;
    rank.Str_期間種類 = args.Str_期間種類;
    rank.Str_期間 = args.Str_期間;
    rank.Int_期間數目 = args.Int_期間數目;
    rank.Int_選股樣本方式 = args.Int_MA1;
    rank.Str_Alias = "概念名稱";
    rank.Str_欄位名稱 = args.Str_欄位名稱一;
    rank.Str_SortWord = args.Str_比較方式 == "由大至小" ? "desc" : "";
    rank.Str_PeriodContext = args.Str_PeriodContext;
    rank.Str_LatestDateTable = args.Str_BuilderArg4;
    rank.Str_所屬樣本表 = args.Str_所屬樣本表;
    rank.Str_Mode = args.Str_哪一面;
    rank.Description = report;
    rank.Str_PeriodRule = ScreeningOptions().AdvancedFilterPeriodRule;
    rank.Str_期間計算方式 = args.Str_期間計算方式;
    rank.Int_ConvertCodes = args.Int_ConvertCodes;
    return FunStr_RankTopSql(rank);
}

}  // namespace qv::screening
