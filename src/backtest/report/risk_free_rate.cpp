/*
 * Compounds monthly rates into a period return, taking them from a first query and, when that
 * yields none, from a second one. RateColumn turns a failed statement into an empty list, so a
 * failure of the first query also leads to the second, and a failure of both returns zeros. The
 * cumulative figure is computed first because the annualised one is derived from it.
 */
#include "backtest/report/risk_free_rate.h"

#include <vector>

#include "backtest/report/return_statistics.h"
#include "catalogue/catalogue_lookups.h"
#include "foundation/query_runner.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

// The 數值 column of every row of `sql`; none when the statement failed.
std::vector<vb::Variant> RateColumn(const std::string& sql) {
    std::vector<vb::Variant> rates;
    ado::RecordsetPtr recordset = foundation::FunRs_Execute(sql, "錯誤''：");
    if (!foundation::QueryRunner().QueryOk || !recordset || recordset->State() == ado::adStateClosed) return rates;
    while (!recordset->Eof()) {
        rates.push_back(recordset->Fields("數值").Value());
        recordset->MoveNext();
    }
    foundation::Sub_CloseRecordset(recordset);
    return rates;
}

}  // namespace

RiskFreeRate FunRec_RiskFreeRate(const std::string& first_date, const std::string& last_date,
                                 std::int32_t calendar_days) {
    // Six characters leave year and month: "20240315" gives "202403", the form 年月 is compared in.
    const std::string first_month = vb::Left(first_date, 6);
    const std::string last_month = vb::Left(last_date, 6);
    const std::string months_table = catalogue::FunStr_TableDefViewName("M255");
    const std::string rates_table = catalogue::FunStr_TableDefViewName("M050");
    const std::string month_range = "AND 年月 >='" + first_month + "'  AND 年月 <='" + last_month + "'";
    std::vector<vb::Variant> posted;
    for (const vb::Variant& rate :
         RateColumn("SELECT M.年月, D.數值 FROM (select 年月 from " + months_table + " where 股票代號='TWA00' " +
                    month_range + ") M Left Join (select 年月,數值 from " + rates_table + " where 代號='16800' " +
                    month_range + ") D ON M.年月=D.年月 ORDER BY M.年月 ASC ")) {
        // The left join gives Null for an index month without a posted rate; such months drop out
        // here instead of counting as 0 percent.
        if (!rate.IsNull()) posted.push_back(rate);
    }
    if (posted.empty()) {
        // The subquery does not depend on the outer row, so each index month returns the same
        // earlier rate, or Null when there is none.
        posted = RateColumn("SELECT (select TOP 1 數值 from " + rates_table + " where 代號='16800' AND 年月 < '" +
                            first_month + "' ORDER BY 年月 DESC) AS 數值  FROM " + months_table +
                            " where 股票代號='TWA00' " + month_range);
    }
    RiskFreeRate result;
    if (posted.empty()) return result;
    float factor = 1.0F;
    for (const vb::Variant& rate : posted) {
        ui::Yield();
        // A Null or Empty leaves the previous rate in force, 0 at the start, so a list of Nulls
        // keeps the factor at 1.
        if (!rate.IsNull() && !rate.IsEmpty()) result.last_rate = vb::CSng(rate);
        // 1200 is 100 for percent times 12 months: a rate of 1.2 multiplies the factor by 1.001.
        factor = factor * (1.0F + result.last_rate / 1200.0F);
    }
    result.cumulative = (factor - 1.0F) * 100.0F;
    result.annualised = static_cast<float>(AnnualisedReturn(result.cumulative, calendar_days));
    return result;
}

}  // namespace qv::backtest
