// The end of a call (see call_end.h). Client's thread.
#include "service/call_end.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "platform/vb/ascii.h"
#include "platform/vb/text.h"
#include "service/call_log.h"
#include "service/request_road.h"

namespace qv::service {
namespace {

// Whether InStr's Text compare finds the ASCII `word` in `text`. An ASCII byte is a character of its own in
// UTF-8, and the Text compare only lowers an ASCII letter's case, so the word spelt in ASCII, found byte by
// byte ignoring case, is such a match; only without one are the characters of the whole text folded and
// compared (a full-width spelling matches as well).
bool HoldsWord(std::string_view text, std::string_view word) {
    const auto same = [](char a, char b) { return vb::ascii::Lower(a) == vb::ascii::Lower(b); };
    if (std::search(text.begin(), text.end(), word.begin(), word.end(), same) != text.end()) return true;
    return vb::InStr(text, word, vb::CompareMode::Text) > 0;
}

}  // namespace

CallEnd::~CallEnd() {
    if (!finished_) foundation::QueryRunner().Conn.reset();
}

void CallEnd::LogSpecialRecord(const SpecialRecordFacts& facts) {
    std::vector<std::string_view> reasons;
    if (facts.long_command_counts && vb::Len(facts.sql) > 199) reasons.push_back("解析後命令長度>=200字元");
    if (!HoldsWord(facts.sql, "From")) reasons.push_back("可能有錯誤訊息");
    if (facts.start && MinutesSince(*facts.start) >= 2) reasons.push_back("查詢時間>=2分鐘");
    if (!facts.query_error.empty()) reasons.push_back("有查詢錯誤訊息");
    Sub_LogSpecialRecord(reasons, facts.sql, facts.query_error);
}

std::string CallEnd::Finish() {
    finished_ = true;
    foundation::QueryRunner().Conn.reset();
    LogC("呼叫方法" + std::string(member_) + "結束");
    std::string unusual_lines = std::move(foundation::Logs().UnusualLog);
    foundation::Logs().UnusualLog.clear();
    return unusual_lines;
}

}  // namespace qv::service
