#include "indexes/member_sums.h"

#include "catalogue/catalogue_state.h"
#include "conditions/scratch_table_save.h"
#include "foundation/query_runner.h"
#include "foundation/scratch_tables.h"
#include "foundation/ui_helpers.h"
#include "indexes/period_ranges.h"
#include "platform/vb/dates.h"
#include "platform/vb/text.h"

namespace qv::indexes {
namespace {

std::string FixedSampleMonth(const IndexCompileDef& def, const std::string& quotes, const std::string& start,
                             const std::string& end) {
    const std::string w = WeightsTable();
    const bool by_capital = def.WeightMethod == "1";
    const std::string x = by_capital ? "*[股本(百萬)]*[權重]" : "*[權重]";
    const std::string change =
        by_capital ? "SUM([漲幅(%)]*[總市值(億)]*[權重])/SUM([總市值(億)])" : "SUM([漲幅(%)]*[權重])";
    return "SELECT top 100 percent  日期,SUM(開盤價 " + x + ") AS 開盤價原始指數,  SUM(最高價 " + x +
           ") AS 最高價原始指數,  SUM(最低價 " + x + ") AS 最低價原始指數,  SUM(收盤價 " + x +
           ") AS 收盤價原始指數,CAST(0 AS float) as 收盤價調整指數,  CAST(0 AS float) as 漲跌," + change +
           " as [漲幅(%)],(SUM([成交金額(千)])/1000) as [成交金額(百萬)],SUM(成交量) as "
           "成交張數,(SUM([總市值(億)])*100) "
           "as [總市值(百萬)],SUM([股本(百萬)]) as [股本(百萬)]  From " +
           quotes + " left outer join [" + w + "] on " + quotes + ".股票代號=  [" + w + "].股票代號  WHERE (" + quotes +
           ".股票代號 IN (select 股票代號 from [" + w + "]))  AND (日期 >= '" + start + "')  AND (日期 < '" + end +
           "')  GROUP BY 日期 ORDER BY 日期 DESC";
}

std::string DynamicSampleMonth(const std::string& quotes, const std::string& start, const std::string& end) {
    return "SELECT top 100 percent  日期,CAST(0 AS float) AS 開盤價原始指數,  CAST(0 AS float) AS 最高價原始指數,  "
           "CAST(0 AS float) AS 最低價原始指數,  CAST(1 AS float) AS 收盤價原始指數,CAST(0 AS float) as "
           "收盤價調整指數,  "
           "CAST(0 AS float) as 漲跌,CAST(0 AS real) as [漲幅(%)],0 as [符合檔數],CAST(null AS ntext) as [符合代號]  "
           "From " +
           quotes + " WHERE 日期<>''  AND (日期 >= '" + start + "')  AND (日期 < '" + end +
           "')  GROUP BY 日期 ORDER BY 日期 DESC";
}

std::string MonthAfter(const std::string& day) {
    return CompactDate(vb::DateAdd("m", 1, DateOfText(day)));
}

}  // namespace

std::string IndexScratchTable(const std::string& suffix) {
    return foundation::HostScratchTableName(suffix);
}

std::string WeightsTable() {
    return IndexScratchTable("投資組合指數彙編權重");
}

std::string DaySumsTable() {
    return IndexScratchTable("投資組合指數彙編");
}

bool GFun_BuildIndexValueTempTable(const IndexCompileDef& def, const std::string& start_date,
                                   const std::string& end_date, ui::Control& label) {
    const std::string s = DaySumsTable();
    const std::string& quotes = catalogue::Catalogue().DailyQuoteView;
    const bool fixed = def.Face != "O";
    std::string start = vb::Right(start_date, 4) == "0000" ? vb::Left(start_date, 4) + "0101" : start_date;
    const std::string bound = CompactDate(vb::DateAdd("d", 1, DateOfText(end_date)));
    std::string end = MonthAfter(start);
    for (int pass = 0;; ++pass) {
        if (pass > 0 && (start >= bound || end > bound)) break;
        foundation::Sub_SetCaptionDoEvents(label, "暫存檔案(" + start + "~" + end + ")中，請稍候．．．");
        const std::string month =
            fixed ? FixedSampleMonth(def, quotes, start, end) : DynamicSampleMonth(quotes, start, end);
        if (!conditions::FunBool_SaveQueryToTable(s, month, pass == 0 ? "取代" : "加入", "錯誤'181'：")) return false;
        start = end;
        end = MonthAfter(start);
        if (start < bound && bound < end) end = bound;
    }
    foundation::FunRs_Execute("ALTER TABLE [dbo].[" + s + "] WITH NOCHECK ADD CONSTRAINT [PK_" + s +
                                  "] PRIMARY KEY  CLUSTERED ([日期])  ON [PRIMARY]",
                              "錯誤''：");
    return true;
}

}  // namespace qv::indexes
