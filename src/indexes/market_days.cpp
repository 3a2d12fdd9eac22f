#include "indexes/market_days.h"

#include "catalogue/catalogue_lookups.h"
#include "foundation/query_runner.h"
#include "platform/vb/ascii.h"
#include "platform/vb/conversions.h"

namespace qv::indexes {

std::string MarketQuoteView() {
    std::string view = catalogue::FunStr_TableDefViewName("M002");
    return view.empty() ? "sysdbase" : view;
}

MarketDays::MarketDays(const std::string& first_day, const std::string& last_day) {
    ado::RecordsetPtr rows = foundation::FunRs_Execute(
        "SELECT 日期,股票代號,CAST([成交金額(千)] AS float),[漲幅(%)] FROM " + MarketQuoteView() + " WHERE (日期 >='" +
            first_day + "') AND (日期 <='" + last_day + "') AND (股票代號 IN ('TWA00','TWC00'))",
        "錯誤'638'：");
    read_ = foundation::QueryRunner().QueryOk;
    if (read_ && rows && rows->State() == ado::adStateOpen) {
        for (; !rows->Eof(); rows->MoveNext()) {
            Day& day = days_[vb::TextOf(rows->Fields(0L).Value())];
            // The sum of a float column adds its values that are not Null, starting from nothing.
            const vb::Variant& turnover = rows->Fields(2L).Value();
            if (!turnover.IsNull())
                day.turnover = vb::Variant((day.turnover.IsNull() ? 0.0 : vb::CDbl(day.turnover)) + vb::CDbl(turnover));
            if (vb::ascii::Lower(vb::TextOf(rows->Fields(1L).Value())) == "twa00") {
                day.has_market = true;
                day.market_change = rows->Fields(3L).Value();
            }
        }
    }
    foundation::Sub_CloseRecordset(rows);
}

vb::Variant MarketDays::Turnover(const std::string& day) const {
    const auto found = days_.find(day);
    return found == days_.end() ? vb::Variant::Null() : found->second.turnover;
}

const vb::Variant* MarketDays::MarketChange(const std::string& day) const {
    const auto found = days_.find(day);
    return found != days_.end() && found->second.has_market ? &found->second.market_change : nullptr;
}

}  // namespace qv::indexes
