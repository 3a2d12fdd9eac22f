#include "indexes/published_quarter.h"

#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::indexes {

std::string FunStr_LatestPublishedQuarter(std::string_view month) {
    const std::string year = vb::Left(month, 4);
    const std::string previous_year = vb::NumberText(vb::Val(year) - 1);
    const std::string m = vb::Right(month, 2);
    const bool ifrs = vb::Val(year) >= 2013;
    if (m == "01" || m == "02") return previous_year + "03";
    if (m == "03") return previous_year + (ifrs ? "04" : "03");
    if (m == "04") return ifrs ? previous_year + "04" : year + "01";
    if (m == "05" || m == "06" || m == "07") return year + "01";
    if (m == "08" || m == "09") return year + "02";
    if (m == "10") return year + (ifrs ? "02" : "03");
    return year + "03";
}

std::string FunStr_YearAgoQuarter(std::string_view q) {
    return vb::NumberText(vb::Val(vb::Left(q, 4)) - 1) + vb::Right(q, 2);
}

}  // namespace qv::indexes
