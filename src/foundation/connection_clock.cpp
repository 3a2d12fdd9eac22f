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

}  // namespace

std::string FunStr_ServerNow() {
    std::string value;
    auto recordset = FunRs_Execute("SELECT CONVERT(char(19),GETDATE(),120) as 日期", "錯誤'228'：");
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
    if (std::optional<std::string> stamp = StampOf(value)) return std::move(*stamp);
    return vb::Format(vb::Now(), kStampPattern);
}

}  // namespace qv::foundation
