#include "backtest/report/monthly_return.h"

#include <cmath>

#include "backtest/report/report_queries.h"
#include "foundation/query_runner.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"
#include "screening/code_tables.h"

namespace qv::backtest {
namespace {

constexpr int kKeysetCursor = 1;
constexpr int kPessimisticLock = 2;
constexpr std::int32_t kLargestCount = 32767;  // day index and span count are 16-bit

// Drops and creates the scratch table of `suffix` with `columns` and its clustered key `key`, then opens
// it for adding rows. Raises 91 when the table cannot be opened.
ado::RecordsetPtr RebuildScratchTable(const std::string& suffix, const std::string& columns, const std::string& key) {
    const std::string table = screening::FunStr_ScratchTableName(suffix);
    foundation::FunRs_Execute("if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[" + table +
                                  "]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[" + table + "]" +
                                  " CREATE TABLE [dbo].[" + table + columns + " ALTER TABLE [dbo].[" + table +
                                  "] WITH NOCHECK ADD CONSTRAINT [PK_" + table + key,
                              "錯誤''：");
    ado::RecordsetPtr recordset =
        foundation::FunRs_OpenRecordset("select * from [" + table + "]", kKeysetCursor, kPessimisticLock, "錯誤''：");
    if (!recordset) vb::Raise(91);
    return recordset;
}

void CountUp(std::int32_t& count) {
    if (count >= kLargestCount) vb::Raise(6);
    ++count;
}

}  // namespace

float FunSng_ApplyPercent(float value, float percent) {
    return value * (percent / 100.0F + 1.0F);
}

void MonthlyCompounding::AddDay(const std::string& day, float portfolio_change, float market_change) {
    const std::string month = vb::Left(day, 6);
    if (!any_day_) {
        month_ = month;
        any_day_ = true;
    } else if (month != month_) {
        CloseMonth();
        month_ = month;
    }
    portfolio_factor_ = FunSng_ApplyPercent(portfolio_factor_, portfolio_change);
    market_factor_ = FunSng_ApplyPercent(market_factor_, market_change);
}

void MonthlyCompounding::CloseMonth() {
    const float portfolio = portfolio_factor_ - 100.0F;
    const float market = market_factor_ - 100.0F;
    months_.push_back({month_, RoundedSingle(portfolio, 2), RoundedSingle(portfolio - market, 2)});
    portfolio_factor_ = 100.0F;
    market_factor_ = 100.0F;
}

std::vector<MonthReturnRow> MonthlyCompounding::Finish() {
    if (any_day_) CloseMonth();
    any_day_ = false;
    return std::move(months_);
}

void Sub_UpdateOpenSpans(const std::string& day, float cumulative, std::vector<DeclineSpan>& spans) {
    for (DeclineSpan& span : spans) {
        ui::Yield();
        if (span.起跌日.empty() || !span.止跌日.empty()) continue;
        if (span.期間最大 > cumulative) span.期間最大 = cumulative;
        span.交易日 += 1;
        if (span.起跌價 <= cumulative) {
            span.止跌日 = day;
            span.止跌價 = cumulative;
        }
    }
}

float SpanDepthPercent(const DeclineSpan& span) {
    const float start = span.起跌價 + 100.0F;
    const float lowest = span.期間最大 + 100.0F;
    if (start != 0.0F) return std::fabs((lowest - start) * 100.0F / start);
    return std::fabs(lowest - start);
}

void Sub_CreateExtendedReturnTemp(const std::vector<DeclineSpan>& spans) {
    ado::RecordsetPtr recordset = RebuildScratchTable(
        kLossSpanSuffix,
        "] ([起跌日] [nvarchar] (8) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL ,[起跌價] [real] NULL , [止跌日] "
        "[nvarchar] (8) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL ,[止跌價] [real] NULL ,[期間最大] [real] NULL "
        ",[期間最大幅度] [real] NULL ,[交易日] [int] NULL ) ON [PRIMARY]",
        "] PRIMARY KEY  CLUSTERED ([起跌日])  ON [PRIMARY]");
    for (const DeclineSpan& span : spans) {
        if (span.止跌日.empty()) continue;
        recordset->AddNew();
        recordset->Fields("起跌日").SetValue(span.起跌日);
        recordset->Fields("起跌價").SetValue(span.起跌價);
        recordset->Fields("止跌日").SetValue(span.止跌日);
        recordset->Fields("止跌價").SetValue(span.止跌價);
        recordset->Fields("期間最大").SetValue(span.期間最大);
        recordset->Fields("期間最大幅度").SetValue(SpanDepthPercent(span));
        recordset->Fields("交易日").SetValue(span.交易日);
        recordset->Update();
    }
    foundation::Sub_CloseRecordset(recordset);
}

void Sub_CreateMonthlyReturnTemp(const std::vector<MonthReturnRow>& months) {
    ado::RecordsetPtr recordset = RebuildScratchTable(
        kMonthlyReturnSuffix,
        "] ([年月] [nvarchar] (6) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL ,[投資組合報酬率] [real] NULL "
        ",[相對大盤報酬率] [real] NULL ) ON [PRIMARY]",
        "] PRIMARY KEY  CLUSTERED ([年月])  ON [PRIMARY]");
    for (const MonthReturnRow& month : months) {
        recordset->AddNew();
        recordset->Fields("年月").SetValue(month.年月);
        recordset->Fields("投資組合報酬率").SetValue(month.投資組合報酬率);
        recordset->Fields("相對大盤報酬率").SetValue(month.相對大盤報酬率);
        recordset->Update();
    }
    foundation::Sub_CloseRecordset(recordset);
}

std::string FunStr_MonthlyReturn(ado::Recordset& day_records, std::int32_t trading_days, float mean_cumulative,
                                 DecisionSummaryValues& summary) {
    try {
        MonthlyCompounding months;
        std::vector<DeclineSpan> spans;

        day_records.MoveFirst();
        if (day_records.Eof()) vb::Raise(3021);  // no day record: nothing is rebuilt
        std::int32_t day_index = 0;
        std::int32_t span_count = 0;
        float previous_cumulative = 0;
        std::string previous_day;
        double sum_xy = 0;
        double sum_xx = 0;
        const double centre = (static_cast<double>(trading_days) + 1.0) / 2.0;
        while (!day_records.Eof()) {
            ui::Yield();
            const std::string day = vb::CStr(day_records.Fields("日期").Value());
            months.AddDay(day, vb::CSng(day_records.Fields("投資組合單日漲跌幅(%)").Value()),
                          vb::CSng(day_records.Fields("大盤單日漲跌幅(%)").Value()));
            const float cumulative = vb::CSng(day_records.Fields("投資組合累計報酬率(%)").Value());
            if (day_index > 0) {
                if (previous_cumulative > cumulative) {
                    CountUp(span_count);
                    DeclineSpan span;
                    span.起跌日 = previous_day;
                    span.起跌價 = previous_cumulative;
                    spans.push_back(span);
                }
                Sub_UpdateOpenSpans(day, cumulative, spans);
            }
            previous_day = day;
            previous_cumulative = cumulative;
            const double x = static_cast<double>(day_index) + 1.0;
            const float deviation = cumulative - mean_cumulative;
            sum_xy += (x - centre) * deviation;
            sum_xx += (x - centre) * (x - centre);
            day_records.MoveNext();
            CountUp(day_index);
        }
        Sub_CreateExtendedReturnTemp(spans);
        Sub_CreateMonthlyReturnTemp(months.Finish());
        if (sum_xx != 0 && trading_days != 0) {
            const double slope = sum_xy / sum_xx;
            const double value = (std::pow(1.0 + slope / 100.0, 250.0 / trading_days) - 1.0) * 100.0;
            summary[29] = vb::NumberText(vb::Round(value, 4));
        }
    } catch (const vb::Error& error) {
        // A run-time error ends the analysis where it failed; what it had not rebuilt stays as it was. A file
        // that cannot be written (a full disk) goes on to the caller: the tables the report reads next would
        // be missing, and told as missing instead.
        if (foundation::IsStorageFault(error.description)) throw;
    }
    return std::string();
}

}  // namespace qv::backtest
