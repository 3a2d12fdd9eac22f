#include "indexes/quoted_members.h"

#include <map>

#include "foundation/query_runner.h"
#include "indexes/period_ranges.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"

namespace qv::indexes {

QuotedMembers::QuotedMembers(std::string quotes, std::string weights, std::string weight_expression)
    : quotes_(std::move(quotes)), weights_(std::move(weights)), weight_expression_(std::move(weight_expression)) {}

const std::vector<QuotedMember>* QuotedMembers::Of(const std::string& day) {
    static const std::vector<QuotedMember> kNone;
    if (day >= read_until_ && !Read(day)) return nullptr;
    while (next_ < days_.size() && days_[next_].day < day) ++next_;
    if (next_ < days_.size() && days_[next_].day == day) return &days_[next_].members;
    return &kNone;
}

bool QuotedMembers::Read(const std::string& first_day) {
    // One calendar month of days a statement, as the members' sums are read, so that no statement covers the
    // whole history.
    const std::string end = CompactDate(vb::DateAdd("m", 1, DateOfText(first_day)));
    const std::string& e = weight_expression_;
    const std::string& dq = quotes_;
    ado::RecordsetPtr rows = foundation::FunRs_Execute(
        " SELECT " + dq + ".日期," + dq + ".股票代號,(收盤價)/(1+([漲幅(%)]/100)) as 前一天收盤價," + e +
            " as 權重 From " + dq + " left outer join [" + weights_ + "] on " + dq + ".股票代號=  [" + weights_ +
            "].股票代號  WHERE ([收盤價] <>0) AND ([收盤價] is not null) AND (" + e + "<>0) AND (" + e +
            " is not null) AND (日期 >= '" + first_day + "') AND (日期 < '" + end + "') AND (" + dq +
            ".股票代號 IN (select 股票代號 from [" + weights_ + "]))  ORDER BY " + dq + ".股票代號",
        "錯誤'180'：");
    if (!foundation::QueryRunner().QueryOk) return false;
    read_until_ = end;
    days_.clear();
    next_ = 0;
    // The rows come member by member, in the order of the codes the day's statement gives its rows in, the
    // index on the codes and days serving that order without a sort; each day gathers its members in it.
    std::map<std::string, std::vector<QuotedMember>> days;
    if (rows && rows->State() == ado::adStateOpen) {
        for (; !rows->Eof(); rows->MoveNext()) {
            days[vb::TextOf(rows->Fields(0L).Value())].push_back(
                {vb::TextOf(rows->Fields(1L).Value()), rows->Fields(2L).Value(), rows->Fields(3L).Value()});
        }
    }
    for (auto& [day, members] : days) days_.push_back({day, std::move(members)});
    foundation::Sub_CloseRecordset(rows);
    return true;
}

}  // namespace qv::indexes
