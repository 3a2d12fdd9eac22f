// The workbook export of a back-test's day records, written to a real .xlsx file and read back with a
// spreadsheet reader: sheet order and kinds, headings, cell types, text columns, panes, the return chart
// and the summary lines; the unattended ending stored in sysVerifySv and opened again for the user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backtest/backtest_database.h"
#include "backtest/engine/decision_record.h"
#include "backtest/excel/background_result.h"
#include "backtest/excel/export_driver.h"
#include "backtest/excel/export_state.h"
#include "backtest/excel/record_sheet.h"
#include "backtest/excel/trade_price_sheet.h"
#include "catalogue/catalogue_lookups.h"
#include "foundation/query_runner.h"
#include "platform/ui/prompter.h"
#include "support/xlsx_readback.h"

namespace qv::backtest {
namespace {

namespace fs = std::filesystem;

// Gives each test its own day-record table and a scripted prompter in place of real message boxes.
// Tests fill the table, run an export and then read the workbook, the database or the prompter's
// messages.
class WorkbookExport : public testing::BacktestDatabase {
protected:
    WorkbookExport() {
        // The table must exist before PutThreeDays inserts into it; a failed statement shows only
        // in QueryOk, so that is checked at once.
        table_ = ScratchDayTableName();
        foundation::FunRs_Execute(DecisionRecordTableStatement(table_), "錯誤'429'：");
        EXPECT_TRUE(foundation::QueryRunner().QueryOk) << foundation::QueryRunner().LastQueryError;
        // The fixture keeps its own pointer to the installed prompter, so a test can read the
        // messages after the export has returned.
        prompter_ = std::make_shared<ui::ScriptedPrompter>();
        ui::SetPrompter(prompter_);
    }
    // The prompter is global to the process, so it is taken out again before the next test starts.
    ~WorkbookExport() override { ui::SetPrompter(nullptr); }

    // Three recorded days of a long decision that bought 1101 on the first.
    void PutThreeDays() {
        // Doubled quotes put real quotes into the stored text: the first row matches '1101','2330'
        // but buys only '1101'. The cumulative returns are plain sums of the daily ones, -1.5 + 2
        // = 0.5, so they differ from the compounded monthly figures.
        Run("INSERT INTO " + table_ +
            " (日期, 符合買進, 買進, 買進檔數, 作多持股, 作多持股檔數, [投資組合單日漲跌幅(%)], [大盤單日漲跌幅(%)],"
            " [投資組合累計報酬率(%)], [大盤累計報酬率(%)], 期末持有現金, 期末持有總值) VALUES"
            " ('20240603', '''1101'',''2330''', '''1101''', 1, '''1101''', 1, 0, 0, 0, 0, 500000, 1000000),"
            " ('20240604', NULL, NULL, 0, '''1101''', 1, -1.5, 0.5, -1.5, 0.5, 500000, 985000),"
            " ('20240605', NULL, NULL, 0, '''1101''', 1, 2, -1, 0.5, -0.5, 500000, 1005000)");
    }

    // ResultWorkbookPath stays unset here, which leaves the export writing to
    // InteractiveWorkbookPath; the background tests set it to get the stored ending instead.
    ExportInputs Inputs(const std::string& mode_letter) const {
        ExportInputs inputs;
        inputs.ReportText = "決策報酬分析報告\r\n累計報酬率：0.5%";
        inputs.RecordSource = table_;
        inputs.OperationMode = "作多";
        inputs.ModeLetter = mode_letter;
        inputs.PriceRule = "1";
        inputs.InteractiveWorkbookPath = (Home() / "分析報表.xlsx").string();
        return inputs;
    }

    // The close of a code on a day as the database writes it into text.
    std::string CloseText(const std::string& code, const std::string& day) {
        // View and column come from the shared export state, so the tests call this after an
        // export or after Sub_SetExportCodeColumns. The cast leaves the number formatting to the
        // database, so the expected text does not depend on how C++ prints a double.
        return Value("select cast(" + Export().ExportCloseColumn + " as nvarchar) from " + Export().ExportPriceView +
                     " where 股票代號='" + code + "' and 日期='" + day + "'");
    }

    // Serves as RecordSource of the inputs and as ScratchDayTable of the export-button request.
    std::string table_;
    std::shared_ptr<ui::ScriptedPrompter> prompter_;
};

TEST_F(WorkbookExport, ReturnBacktestWritesTheRecordSheetItsChartAndTheSummary) {
    PutThreeDays();
    ASSERT_TRUE(Fun_ExportAnalysisReport(Inputs("B")));
    const auto book = qv::testing::ReadXlsx(Home() / "分析報表.xlsx");

    // Stops here when sheets are missing, because the next lines index into the list.
    ASSERT_GE(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[0].name, "報酬比較圖");
    EXPECT_EQ(book.sheets[0].kind, "chartsheet");
    EXPECT_EQ(book.sheets[1].name, "記錄表");
    EXPECT_EQ(book.sheets.back().name, "摘要");
    EXPECT_EQ(book.active, 0);

    const auto& records = book.Sheet("記錄表");
    EXPECT_EQ(records.cells.at("A1").value, "日期");
    EXPECT_EQ(records.cells.at("I1").value, "實際買進");
    EXPECT_EQ(records.cells.at("X1").value, "近200日報酬率(%)");
    // The long return layout has 24 columns, A to X, so nothing may stand in Y.
    EXPECT_EQ(records.cells.count("Y1"), 0u);
    EXPECT_EQ(records.freeze, "B2");
    // Dates and code lists stay text; the codes lose their quotes.
    EXPECT_EQ(records.cells.at("A2").type, "s");
    EXPECT_EQ(records.cells.at("A2").value, "2024/06/03");
    EXPECT_EQ(records.cells.at("C2").value, "1101,2330");
    EXPECT_EQ(records.cells.at("M2").type, "s");
    EXPECT_EQ(records.cells.at("M2").value, "1101");
    EXPECT_EQ(records.cells.count("I3"), 0u);  // a day without trades leaves the cell empty
    // Row 3 is the second day, after the heading row; returns must be real numbers, or the chart
    // could not plot them.
    EXPECT_EQ(records.cells.at("R3").type, "n");
    EXPECT_DOUBLE_EQ(records.cells.at("R3").value.get<double>(), -1.5);

    const auto& chart = book.sheets[0].charts.at(0);
    EXPECT_EQ(chart.kind, "lineChart");
    ASSERT_EQ(chart.series.size(), 2u);
    // T and U hold the cumulative returns of portfolio and market. Three days under one heading
    // row give rows 2 to 4.
    EXPECT_EQ(chart.series[0].at("name"), "'記錄表'!$T$1");
    EXPECT_EQ(chart.series[0].at("values"), "'記錄表'!$T$2:$T$4");
    EXPECT_EQ(chart.series[0].at("categories"), "'記錄表'!$A$2:$A$4");
    EXPECT_EQ(chart.series[1].at("values"), "'記錄表'!$U$2:$U$4");

    const auto& prices = book.Sheet("買賣價位");
    EXPECT_EQ(book.sheets[2].name, "買賣價位");
    EXPECT_EQ(prices.freeze, "B2");
    EXPECT_EQ(prices.cells.at("A1").value, "日期");
    EXPECT_EQ(prices.cells.at("B1").value, "買進");
    EXPECT_EQ(prices.cells.at("C1").value, "賣出");
    // A long-only run needs just the buy and sell columns.
    EXPECT_EQ(prices.cells.count("D1"), 0u);
    EXPECT_EQ(prices.cells.at("A2").value, "2024/06/03");
    EXPECT_EQ(prices.cells.at("B2").value, "1101(" + CloseText("1101", "20240603") + ")");
    EXPECT_EQ(prices.cells.count("A3"), 0u);  // the other days traded nothing

    // June 2024 compounds, in single precision, to (1 - 1.5%)(1 + 2%) - 1 = 0.47% against the market's
    // (1 + 0.5%)(1 - 1%) - 1 = -0.505%, an excess just under 0.975 that rounds to 0.97.
    const float portfolio = 100.0F * (-1.5F / 100.0F + 1.0F) * (2.0F / 100.0F + 1.0F) - 100.0F;
    const float market = 100.0F * (0.5F / 100.0F + 1.0F) * (-1.0F / 100.0F + 1.0F) - 100.0F;
    // In exact arithmetic the excess is 0.47 + 0.505 = 0.975, a tie between 0.97 and 0.98. The
    // 0.97 expected below therefore rests on the single-precision error, and this check stops the
    // test if the error falls the other way.
    ASSERT_LT(portfolio - market, 0.975F);
    const auto& monthly = book.Sheet("每月報酬分析");
    EXPECT_EQ(book.sheets[3].name, "每月報酬分析");
    EXPECT_EQ(monthly.freeze, "B2");
    EXPECT_EQ(monthly.cells.at("A1").value, "年月");
    EXPECT_EQ(monthly.cells.at("A2").type, "s");
    EXPECT_EQ(monthly.cells.at("A2").value, "2024/06");
    EXPECT_DOUBLE_EQ(monthly.cells.at("B2").value.get<double>(), 0.47);
    EXPECT_DOUBLE_EQ(monthly.cells.at("C2").value.get<double>(), 0.97);
    // All three days lie in June, so they collapse into one row.
    EXPECT_EQ(monthly.cells.count("A3"), 0u);
    const auto& columns = monthly.charts.at(0);
    EXPECT_EQ(columns.kind, "barChart");
    ASSERT_EQ(columns.series.size(), 2u);
    EXPECT_EQ(columns.series[0].at("name"), "'每月報酬分析'!$B$1");
    // With one month the first and last rows coincide, and the reference is a single cell, not a
    // range.
    EXPECT_EQ(columns.series[1].at("values"), "'每月報酬分析'!$C$2");
    EXPECT_EQ(columns.series[0].at("categories"), "'每月報酬分析'!$A$2");
    EXPECT_EQ(columns.legend, "t");

    const auto& summary = book.Sheet("摘要");
    EXPECT_EQ(summary.cells.at("A1").value, "決策報酬分析報告");
    EXPECT_EQ(summary.cells.at("A2").value, "累計報酬率：0.5%");
    // The report text is split at its line break into two cells; only the money mode appends
    // further lines.
    EXPECT_EQ(summary.cells.count("A3"), 0u);
}

TEST_F(WorkbookExport, ReturnBacktestAddsItsTradesAndTheirPerStockReturnsFromTheExportButton) {
    PutThreeDays();
    ExportRequest request;
    request.Inputs = Inputs("B");
    // The second line is the placeholder for statistics not yet computed. The export has to
    // replace it in the request itself, which is why the checks below read request.Inputs and not
    // a copy.
    request.Inputs.ReportText = "報告\r\n---整體統計資訊---(尚未計算,將在儲存或匯出至Excel時進行計算!)";
    request.Caption = "歷史報酬分析精靈";
    request.DecisionId = "S00140";
    request.SavedDayTable = catalogue::FunStr_TableDefViewName("A048");
    request.ScratchDayTable = table_;
    request.RecomputeAnswer = 6;
    DecisionSummaryValues summary;
    // Starts false so that the check after the call proves the export set it.
    bool chart_button = false;
    ASSERT_TRUE(Sub_ExportReportToExcel(request, summary, chart_button));
    EXPECT_TRUE(chart_button);
    EXPECT_EQ(request.Inputs.RecordSource, table_);
    EXPECT_EQ(request.Inputs.ReportText.find("尚未計算"), std::string::npos);
    EXPECT_NE(request.Inputs.ReportText.find("---整體統計資訊---"), std::string::npos);

    const auto book = qv::testing::ReadXlsx(Home() / "分析報表.xlsx");
    std::vector<std::string> names;
    for (const auto& sheet : book.sheets) names.push_back(sheet.name);
    // The two per-stock sheets stand between the monthly analysis and the summary.
    EXPECT_EQ(names, (std::vector<std::string>{"報酬比較圖", "記錄表", "買賣價位", "每月報酬分析", "個股操作明細",
                                               "個股報酬分析", "摘要"}));

    // One long trade of 1101, bought on the first day and still held on the last.
    const auto& trades = book.Sheet("個股操作明細");
    EXPECT_EQ(trades.freeze, "C2");
    EXPECT_EQ(trades.cells.at("D1").value, "買進日");
    EXPECT_EQ(trades.cells.at("F1").value, "持有天數(日曆天)");
    EXPECT_EQ(trades.cells.at("A2").type, "s");
    EXPECT_EQ(trades.cells.at("A2").value, "1101");
    EXPECT_EQ(trades.cells.at("D2").value, "2024/06/03");
    // The position is never sold, so the last recorded day stands in the end-date column.
    EXPECT_EQ(trades.cells.at("E2").value, "2024/06/05");
    // Negative values show in red parentheses; the "_)" leaves the width of a parenthesis after
    // positive ones, so the digits line up.
    EXPECT_EQ(trades.cells.at("I2").number_format, "0.00_);[Red](0.00)");
    EXPECT_EQ(trades.cells.count("A3"), 0u);

    const auto& returns = book.Sheet("個股報酬分析");
    // The frozen area covers the heading and the overall-statistics row, so the stocks start at
    // row 3.
    EXPECT_EQ(returns.freeze, "C3");
    EXPECT_EQ(returns.cells.at("B2").value, "整體統計資訊");
    EXPECT_EQ(returns.cells.at("A3").value, "1101");
    const auto& chart = returns.charts.at(0);
    EXPECT_EQ(chart.kind, "barChart");
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_EQ(chart.series[0].at("name"), "'個股報酬分析'!$F$1");
    // The range starts at row 2, so the overall figure is drawn beside the single stock in row 3.
    EXPECT_EQ(chart.series[0].at("values"), "'個股報酬分析'!$F$2:$F$3");
    EXPECT_EQ(chart.series[0].at("categories"), "'個股報酬分析'!$A$2:$A$3");
    EXPECT_FALSE(chart.legend.has_value());
    EXPECT_TRUE(chart.category_axis_deleted);
}

TEST_F(WorkbookExport, MoneyModeSummaryEndsWithTheStartAndEndValues) {
    PutThreeDays();
    ASSERT_TRUE(Fun_ExportAnalysisReport(Inputs("V")));
    const auto book = qv::testing::ReadXlsx(Home() / "分析報表.xlsx");
    const auto& records = book.Sheet("記錄表");
    // The same column X holds the 200-day return in mode B, so this heading shows that the mode
    // letter chose the layout.
    EXPECT_EQ(records.cells.at("X1").value, "交易成本(元)");
    EXPECT_EQ(records.cells.at("AD1").value, "期末持有總值");
    const auto& summary = book.Sheet("摘要");
    // Start and end values equal 期末持有總值 of the first and last recorded days, and follow the two
    // report lines in A1 and A2.
    EXPECT_EQ(summary.cells.at("A3").value, "    期初投入總值：1000000");
    EXPECT_EQ(summary.cells.at("A4").value, "    期末持有總值：1005000");
    // The money mode writes no per-stock sheets.
    for (const auto& sheet : book.sheets) EXPECT_NE(sheet.name, "個股操作明細");
}

TEST_F(WorkbookExport, NoDayRecordsMeansNoWorkbook) {
    // The table exists but is empty, so there is nothing to write, and no file may be left behind.
    EXPECT_FALSE(Fun_ExportAnalysisReport(Inputs("B")));
    EXPECT_FALSE(fs::exists(Home() / "分析報表.xlsx"));
    ExportInputs broken = Inputs("B");
    // No such table exists, so the query itself fails; the result is the same false, again without
    // a message.
    broken.RecordSource = "[沒有這個表]";
    EXPECT_FALSE(Fun_ExportAnalysisReport(broken));
    EXPECT_TRUE(prompter_->Messages().empty());
}

TEST_F(WorkbookExport, BackgroundResultIsStoredZippedAndOpensAgainForTheUser) {
    PutThreeDays();
    // The row has to be there beforehand, since the workbook is stored in the 檔案 column of an
    // existing decision row.
    Run("INSERT INTO sysVerifySv (條件編號) VALUES ('S00140')");
    ExportInputs inputs = Inputs("B");
    // The file name without its extension, S00140, tells the export which decision the result
    // belongs to.
    inputs.ResultWorkbookPath = (Home() / "S00140.xlsx").string();
    ASSERT_TRUE(Fun_ExportAnalysisReport(inputs));
    // Workbook and zip are only steps on the way into the database, so neither may remain on disk.
    EXPECT_FALSE(fs::exists(Home() / "S00140.xlsx"));
    EXPECT_FALSE(fs::exists(Home() / "S00140.zip"));
    // datalength of a NULL column is NULL, which Value returns as the text "NULL"; any other
    // answer means that data was stored.
    EXPECT_NE(Value("select datalength(檔案) from sysVerifySv where 條件編號='S00140'"), "NULL");

    // The documents folder does not exist yet: it is made.
    const fs::path documents = Home() / "文件" / "Documents";
    // The environment belongs to the whole process, so the variable is removed right after the
    // call, ahead of the checks.
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    const std::string opened = Sub_OpenBackgroundResultInExcel("S00140");
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(opened, (documents / "S00140.xlsx").string());
    EXPECT_FALSE(fs::exists(documents / "S00140.zip"));
    // Reading a cell back proves that the workbook survived zipping, storing and unpacking.
    EXPECT_EQ(qv::testing::ReadXlsx(opened).Sheet("記錄表").cells.at("A2").value, "2024/06/03");
    EXPECT_TRUE(prompter_->Messages().empty());
}

TEST_F(WorkbookExport, BackgroundPathThatNamesNoDecisionStoresNothing) {
    PutThreeDays();
    Run("INSERT INTO sysVerifySv (條件編號) VALUES ('S00140')");
    ExportInputs inputs = Inputs("B");
    // The name part holds a quote and an extra condition, so it is no decision code: the export
    // must return false and leave the S00140 row without a file.
    inputs.ResultWorkbookPath = (Home() / "S00140' or 1=1.xlsx").string();
    EXPECT_FALSE(Fun_ExportAnalysisReport(inputs));
    EXPECT_EQ(Value("select count(*) from sysVerifySv where 條件編號='S00140' and 檔案 is not null"), "0");
    EXPECT_TRUE(prompter_->Messages().empty());  // nobody is there to answer a box
}

TEST_F(WorkbookExport, OpeningAMissingResultWarnsTheUser) {
    const fs::path documents = Home() / "文件";
    // The folder is made first, so the missing result is the only possible reason for the warning.
    fs::create_directories(documents);
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    EXPECT_EQ(Sub_OpenBackgroundResultInExcel("S00999"), "");
    unsetenv("XDG_DOCUMENTS_DIR");
    // Guards the access to the first message and also shows that the user is warned just once.
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].title, "注意");
    EXPECT_EQ(prompter_->Messages()[0].prompt, "錯誤'527_4'：這個決策的背景計算結果不存在，請聯絡Drevona人員！");
}

TEST_F(WorkbookExport, ADocumentsFolderThatCannotBeMadeIsNamedInTheWarning) {
    PutThreeDays();
    Run("INSERT INTO sysVerifySv (條件編號) VALUES ('S00140')");
    ExportInputs inputs = Inputs("B");
    inputs.ResultWorkbookPath = (Home() / "S00140.xlsx").string();
    // A result must be stored first; otherwise the warning could be about the missing result and
    // not about the folder.
    ASSERT_TRUE(Fun_ExportAnalysisReport(inputs));
    // A file stands where the folder would be made.
    const fs::path blocked = Home() / "blocked";
    { std::ofstream(blocked) << "x"; }
    // No folder can be made below a regular file, so creation fails. setenv copies its value, so
    // the temporary path may end with this statement.
    setenv("XDG_DOCUMENTS_DIR", (blocked / "Documents").c_str(), 1);
    EXPECT_EQ(Sub_OpenBackgroundResultInExcel("S00140"), "");
    unsetenv("XDG_DOCUMENTS_DIR");
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt,
              "錯誤'527_4'：無法建立資料夾「" + (blocked / "Documents").string() + "」，請聯絡Drevona人員！");
}

TEST_F(WorkbookExport, EventCellsShowTheConditionNameOfThisComputersRow) {
    // E00001 exists for two computers under different names, and the fixture runs as PC01, so 乙事件
    // must win. E00002 has an empty user name and is still found.
    Run("INSERT INTO sysclece (條件編號, 條件名稱, 權限, 使用者名稱) VALUES"
        " ('E00001', N'甲事件', N'\\使用者', 'PC02'), ('E00001', N'乙事件', N'\\使用者', 'PC01'),"
        " ('E00002', N'系統事件', N'\\系統的', '')");
    // The text is the condition's name with its 權限 in parentheses, without the leading backslash.
    EXPECT_EQ(FunStr_DisplayTextForColumn("作多事件記錄", "E00001"), "乙事件(使用者)");
    EXPECT_EQ(FunStr_DisplayTextForColumn("作空事件記錄", "E00002"), "系統事件(系統的)");
    EXPECT_EQ(FunStr_DisplayTextForColumn("作多事件記錄", "E09999"), "");
    // 賣出 is no event column, so its text is not looked up; the code list only loses its quotes.
    EXPECT_EQ(FunStr_DisplayTextForColumn("賣出", "'1101','2330'"), "1101,2330");
}

TEST_F(WorkbookExport, TradeListsShowEachCodeWithItsPriceOfTheDay) {
    // Called before anything that needs the price view and close column, as no export has run in
    // this test.
    Sub_SetExportCodeColumns("");
    const std::string both = FunStr_DisplayCodesWithPrices("賣出", "'1101','2330'", "20240604", "1", false);
    EXPECT_NE(both.find("1101(" + CloseText("1101", "20240604") + ")"), std::string::npos) << both;
    EXPECT_NE(both.find("2330(" + CloseText("2330", "20240604") + ")"), std::string::npos) << both;
    // No quotes that day: each item is empty.
    EXPECT_EQ(FunStr_DisplayCodesWithPrices("買進", "'1101','2330'", "20240609", "1", false), ",");
    // Lists with lot counts keep the number after the bar, negative ones too, and get no price.
    EXPECT_EQ(FunStr_DisplayCodesWithPrices("買進檔張數", "'1101'|2,'2330'|-1", "20240604", "1", false),
              "1101|2,2330|-1");
    // A text that is not a proper list of quoted codes yields an empty cell.
    EXPECT_EQ(FunStr_DisplayCodesWithPrices("買進", "1101' or '1'='1", "20240604", "1", false), "");
}

TEST_F(WorkbookExport, CodeListCellsCanShowNamesButOnlyForAWellFormedList) {
    // The option is switched on before Sub_SetExportCodeColumns, so the export columns are set up
    // with it in force.
    Export().Options.ListsCodeAndName = true;
    Sub_SetExportCodeColumns("");
    const std::string name = Value("select 股票名稱 from " + Export().ExportNameSource + " where 股票代號='1101'");
    // Blanks around the list are accepted, and the code is followed by the name read from the same
    // source.
    EXPECT_EQ(FunStr_DisplayTextForColumn("作多持股", " '1101' "), "1101 " + name);
    // The quotes balance here, but the parentheses and the extra condition make it no code list,
    // so the cell stays empty.
    EXPECT_EQ(FunStr_DisplayTextForColumn("作多持股", "'1101') or ('1'='1"), "");
}

}  // namespace
}  // namespace qv::backtest
