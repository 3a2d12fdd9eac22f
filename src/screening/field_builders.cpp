// The face builders of field conditions and variable items (see field_builders.h).
#include "screening/field_builders.h"

#include "screening/variable_items.h"

namespace qv::screening {

FieldConditionArgs FunRec_FieldConditionArgs(const ScreeningRequest& request, const FieldConditionRow& row) {
    FieldConditionArgs args;
    args.Str_Date = request.Str_Date;
    args.Str_RunningList = row.RunningList;
    args.Str_JoinWord = request.Str_JoinWord;
    args.Str_QvMenuId = row.QvMenuId;
    args.Str_分析類別 = row.分析類別;
    args.Str_比較方式 = row.比較方式;
    args.Str_比較數值 = row.比較數值;
    args.Str_比較單位 = row.比較單位;
    args.Str_欄位名稱一 = row.欄位名稱一;
    args.Str_欄位名稱二 = row.欄位名稱二;
    args.Str_期間種類 = row.期間種類;
    args.Str_期間 = row.期間;
    args.Int_期間數目 = row.期間數目;
    args.Int_MA1 = row.MA1;
    args.Int_MA2 = row.MA2;
    args.Str_期間計算方式 = row.期間計算方式;
    args.Str_SampleView = request.Str_SampleView;
    args.Str_哪一面 = request.Str_哪一面;
    args.Str_PeriodContext = request.Str_PeriodContext;
    args.Str_CategorySource = request.Str_CategorySource;
    args.Str_事件提示所選代號 = row.EventCodes;
    args.Str_所屬樣本表 = row.所屬樣本表;
    args.Str_BuilderArg4 = request.Str_BuilderArg4;
    args.Int_ConvertCodes = request.Int_ConvertCodes;
    return args;
}

FaceBuilders FunRec_FieldFaceBuilders() {
    FaceBuilders builders;
    builders.field_condition_sql = [](const ScreeningRequest& request, const FieldConditionRow& row) {
        return FunStr_FieldConditionSql(FunRec_FieldConditionArgs(request, row));
    };
    builders.variable_items = FunStr_篩選股票_利用變數;
    return builders;
}

}  // namespace qv::screening
