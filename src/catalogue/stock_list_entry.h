// One stock or sample member: code, display name, market class (or the member's class in a sample) and
// English name. Plain data.
#pragma once

#include <string>

namespace qv::catalogue {

struct StockListEntry {
    std::string 股票代號;
    std::string 股票名稱;
    std::string 上市上櫃;
    std::string 英文名稱;
};

}  // namespace qv::catalogue
