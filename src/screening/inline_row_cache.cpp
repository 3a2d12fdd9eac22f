// The cache of inline-condition rows (see inline_row_cache.h).
#include "screening/inline_row_cache.h"

#include "catalogue/sample_members.h"
#include "foundation/connection_clock.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"
#include "screening/content_columns.h"
#include "screening/screening_failure.h"
#include "screening/screening_options.h"

namespace qv::screening {
namespace {

// The server's time as fourteen digits: year, month, day, hour, minute, second.
std::string CreationStamp() {
    std::string stamp = foundation::FunStr_ServerNow();
    for (const char* separator : {"/", " ", ":", "-"}) stamp = vb::Replace(stamp, separator, "");
    return stamp;
}

}  // namespace

std::string FunStr_CachedInlineRow(const std::string& content, const std::string& date, const std::string& start,
                                   const std::function<std::string()>& screen) {
    if (ScreeningOptions().UseCache == 0) return screen();
    const std::string sample =
        vb::Replace(start == catalogue::SampleMembers().GroupSampleSource ? std::string() : start, "'", "");
    const std::string content_literal = foundation::SqlTextValue(content);
    const std::string date_literal = foundation::SqlTextValue(date);
    const std::string sample_literal = foundation::SqlTextValue(sample);
    const std::string read = "select 設定結果 from [syssieve] where 設定內容='" + content_literal + "' and 日期='" +
                             date_literal + "' and 樣本 LIKE  '" + foundation::LikeLiteral(sample_literal) + "' ";
    ado::RecordsetPtr cached = foundation::FunRs_Execute(read, "錯誤''：");
    if (!foundation::QueryRunner().QueryOk || !cached) RaiseScreeningFailure("篩選結果快取：" + read);
    if (!cached->Eof()) {
        std::string codes = FunStr_ColumnText(*cached, "設定結果");
        foundation::Sub_CloseRecordset(cached);
        return codes;
    }
    foundation::Sub_CloseRecordset(cached);
    const std::string codes = screen();
    foundation::FunRs_Execute("insert into syssieve (日期,設定內容,設定結果,樣本,建立日期) values ('" + date_literal +
                                  "','" + content_literal + "','" + foundation::SqlTextValue(codes) + "','" +
                                  sample_literal + "','" + CreationStamp() + "')",
                              "錯誤''：");
    return codes;
}

}  // namespace qv::screening
