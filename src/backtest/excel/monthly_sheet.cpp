#include "backtest/excel/monthly_sheet.h"

#include "backtest/excel/record_sheet.h"
#include "backtest/excel/sheet_copier.h"
#include "backtest/report/monthly_return.h"
#include "platform/vb/conversions.h"
#include "platform/xlsx/cell_address.h"

namespace qv::backtest {

void Sub_AddMonthlyReturnChart(xlsx::Workbook& book, int rows) {
    xlsx::Worksheet& sheet = ActiveWorksheet(book);
    xlsx::Chart chart;
    chart.kind = xlsx::ChartKind::kClusteredColumn;
    chart.name = "圖表 1";
    chart.placement = {230, 190, 450, 200};
    chart.series = xlsx::SeriesByColumns(sheet.Name(), {{0, 0}, {rows - 1, 2}, false}, true);
    chart.has_legend = true;
    chart.legend_position = xlsx::LegendPosition::kTop;
    sheet.Charts().push_back(std::move(chart));
}

void Sub_ExportMonthlyReturnSheet(xlsx::Workbook& book, ado::Recordset& records) {
    try {
        MonthlyCompounding compounding;
        records.MoveFirst();
        for (; !records.Eof(); records.MoveNext()) {
            compounding.AddDay(vb::CStr(records.Fields("日期").Value()),
                               vb::CSng(records.Fields("投資組合單日漲跌幅(%)").Value()),
                               vb::CSng(records.Fields("大盤單日漲跌幅(%)").Value()));
        }
        SheetArray array(3);
        array.AddRow();
        array.At(0, 0) = "年月";
        array.At(1, 0) = "投資組合報酬率(%)";
        array.At(2, 0) = "相對大盤報酬率(%)";
        for (const MonthReturnRow& month : compounding.Finish()) {
            const int row = array.AddRow();
            array.At(0, row) = month.年月;
            array.At(1, row) = vb::TextOf(vb::Variant(month.投資組合報酬率));
            array.At(2, row) = vb::TextOf(vb::Variant(month.相對大盤報酬率));
        }
        Sub_RecordsetToNewSheet(book, FunAry_ConvertDateColumn(array, 0), "每月報酬分析", "Sheet3", "0", "B2");
        Sub_AddMonthlyReturnChart(book, array.Rows());
        ActiveWorksheet(book).AutoFit(*xlsx::ParseRange("B1:AZ1"));
    } catch (const std::exception&) {
        // The sheet stays as far as it got; the export goes on with its next sheet.
    }
}

}  // namespace qv::backtest
