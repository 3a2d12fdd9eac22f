// Sample market settings. Caller's thread; one settings query per call.
#include "catalogue/sample_market.h"

#include "catalogue/catalogue_lookups.h"
#include "catalogue/table_description.h"
#include "catalogue/text_compare.h"
#include "foundation/query_runner.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
SampleMarketInfo FunAry_SampleMarket(const std::string& sample) {
    const std::string setting = vb::Trim(foundation::GFunStr_QueryFirstValue(
        std::string("SELECT setting FROM ") + "Northwind.dbo.sysdata" +
            " WHERE (appname = N'Drevona') AND (sectionname = N'TYPE') AND (keyname = N'SampleMarketID')",
        "錯誤'0001'："));
    std::string market;
    std::string daily;
    for (const std::string& entry : vb::Split(setting, ";")) {
        const std::vector<std::string> parts = vb::Split(entry, ":");
        // An entry without a ":" names no market and is passed over.
        if (parts.size() < 2 || !SameText(parts[0], sample)) continue;
        market = parts[1];
        daily = FunStr_TableDefDailyQvMenuId(sample);
        break;
    }
    if (market.empty() || daily.empty()) {
        market = "TWA00";
        daily = "M061";
    }
    SampleMarketInfo info;
    info[0] = market;
    info[1] = daily;
    info[2] = SameText(FunAry_TableDefDescription(daily)[7], "Z") ? "代號" : "股票代號";
    const bool adjusted_close = SameText(daily, "M061");
    info[3] = adjusted_close ? "漲幅(%)" : FunStr_TableDefDailyChangeCol(sample);
    info[4] = adjusted_close ? "收盤價" : FunStr_TableDefDailyCloseCol(sample);
    return info;
}

}  // namespace qv::catalogue
