#include "foundation/connection_clock.h"

#include <optional>
#include <utility>

#include "foundation/query_runner.h"
#include "foundation/system_errors.h"
#include "platform/system/thread_state.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"
#include "platform/vb/text.h"

namespace qv::foundation {
namespace {

constexpr std::string_view kStampPattern = "yyyy/mm/dd hh:nn:ss";

// The server's last clock text this thread converted and its stamp: a call reads the clock twice within
// a second or so, and calls follow each other within the same second, each reading the same text.
struct LastServerStamp {
    std::string value;
    std::string stamp;
};

// The stamp of the server's clock text `value`, nothing when it is no date.
std::optional<std::string> StampOf(const std::string& value) {
    LastServerStamp& last = ThreadState<LastServerStamp>();
    if (!last.stamp.empty() && last.value == value) return last.stamp;
    if (value.empty() || !vb::IsDate(vb::Variant(value))) return std::nullopt;
    last = {value, vb::Format(vb::CDate(vb::Variant(value)), kStampPattern)};
    return last.stamp;
}

// The server's clock text, trimmed; empty when it cannot be read. An engine that tells its clock answers
// the reading without running it, every outcome and log of the statement alike.
std::string ServerClockText() {
    constexpr std::string_view kClockSql = "SELECT CONVERT(char(19),GETDATE(),120) as 日期";
    constexpr std::string_view kTag = "錯誤'228'：";
    const ado::ConnectionPtr& conn = QueryRunner().Conn;
    if (conn && conn->TellsClock()) return vb::Trim(FunStr_ReadClock(kClockSql, kTag).value_or(""));
    std::string value;
    auto recordset = FunRs_Execute(kClockSql, kTag);
    try {
        if (recordset && recordset->State() == ado::adStateOpen && !recordset->Eof()) {
            const auto& first = recordset->Fields(0L).Value();
            if (!first.IsNull()) value = vb::Trim(vb::CStr(first));
        }
    } catch (...) {
        DescriptionOfSystemError();
        value.clear();
    }
    Sub_CloseRecordset(recordset);
    return value;
}

}  // namespace

std::string FunStr_ServerNow() {
    const std::string value = ServerClockText();
    if (std::optional<std::string> stamp = StampOf(value)) return std::move(*stamp);
    return vb::Format(vb::Now(), kStampPattern);
}

}  // namespace qv::foundation
