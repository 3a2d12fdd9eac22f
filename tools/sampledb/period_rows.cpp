// The release-calendar rows. Runs on the caller's thread.
#include "sampledb/period_rows.h"

#include <fmt/format.h>

#include "sampledb/table_writer.h"

namespace qv::sampledb {

void WritePeriodRows(ado::Provider& provider) {
    TableWriter writer(provider, "sysa187",
                       {"QvMenuID", "取得資料日期", "西元年起", "西元年迄", "日期後資料月季年", "是否跨年"});
    for (int month = 1; month <= 12; ++month) {
        // The forecasts of a month are complete on the fifteenth of the next month.
        const int data_month = month == 1 ? 12 : month - 1;
        writer.BeginRow()
            .Text("M037")
            .Text(fmt::format("{:02d}15", month))
            .Integer(2000)
            .Integer(2099)
            .Text(fmt::format("{:02d}", data_month))
            .Integer(month == 1 ? 1 : 0);
        writer.EndRow();
    }
    // Last year's dividends: complete on 15 May until 2019, on 30 June from 2020 on.
    writer.BeginRow().Text("M014").Text("0515").Integer(2000).Integer(2019).Text("").Integer(1);
    writer.EndRow();
    writer.BeginRow().Text("M014").Text("0630").Integer(2020).Integer(2099).Text("").Integer(1);
    writer.EndRow();
}

}  // namespace qv::sampledb
