// Fuzz target of the inline condition texts ("@|@" blocks, "@;@" columns, "name@=@v1|v2" values) as the
// content readers of the two-character faces "T1" … "TI" turn them into SQL, without a database. The first
// byte picks the face; the rest is the text, or the sample table code, a line feed and the text. Nothing
// may crash; a text is either refused (run-time error 9), gives no rows (no block), or gives SQL that is
// exactly one SELECT when it parses at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "catalogue/well_known_views.h"
#include "conditions/condition_content.h"
#include "foundation/request_context.h"
#include "one_select.h"
#include "qvlink/errors.h"

namespace {

constexpr const char* kFaces[] = {"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9",
                                  "TA", "TB", "TC", "TD", "TE", "TF", "TG", "TH", "TI"};

void Prepare() {
    qv::catalogue::Views().View_A031 = "sysa031";
    qv::foundation::Context().ComputerName = "PC01";
    qv::foundation::Context().AdminName = "\\管理者";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = (Prepare(), true);
    (void)prepared;
    if (size == 0) return 0;
    const std::string face = kFaces[data[0] % std::size(kFaces)];
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string sample;
    if (const std::size_t line = text.find('\n'); line != std::string::npos) {
        sample = text.substr(0, line);
        text.erase(0, line + 1);
    }
    try {
        if (qv::conditions::FunStr_InlineContentUnion(text, sample).empty()) return 0;
        const std::string sql = qv::conditions::FunStr_ConditionContentSql(face, text, sample);
        if (qv::fuzz::ParseOf(sql) == qv::fuzz::ParsedAs::kOther) std::abort();
    } catch (const qv::vb::Error& error) {
        if (error.number != 9) std::abort();
    }
    return 0;
}
