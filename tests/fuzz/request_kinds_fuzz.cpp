// Fuzz target of the request kinds that name saved conditions and custom reports, through the public calls on
// a copy of the small sample database (made on first use in a temporary home, removed at exit). The first
// byte picks the kind: "3" (a screening category, a condition and a date) and "9" (inline condition items)
// are translated by QvExecute2, "2" (a custom report) is run by QvExecute. A kind "9" text holds the items,
// the date and the stock list on three lines; the items and the list are enciphered as a client does, in
// the numeric or the text format by the first byte. Nothing may crash or raise anything but the error a
// COM client would see, a kind "2" call answers a recordset or the database's error in the kind, and a kind "3" or "9"
// translation that is not an error text is exactly one SELECT when it parses at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/cipher.h"
#include "foundation/connection_settings.h"
#include "one_select.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"
#include "qvlink/qv_connection.h"
#include "sample_database_copy.h"
#include "support/temp_home.h"

namespace {

void PrepareHome() {
    static qv::testing::TempHome home;
    setenv("QVLINK_COMPUTERNAME", "PC01", 1);
    qv::fuzz::CopySampleDatabase("request_kinds_fuzz", home.path());
    qv::foundation::WriteEmbeddedConnectionSettings();
}

std::string Enciphered(const std::string& text, bool text_format) {
    return text_format ? qv::foundation::Crypt().GFun_GetEncode(text, "")
                       : qv::foundation::Crypt().Fun加密(text, false);
}

void Translate(std::string kind, const std::string& command, bool names, const std::string& date,
               const std::string& stocks) {
    qv::QvConnection connection;
    const std::string sql = connection.QvExecute2(kind, command, names, date, stocks);
    if (sql.rfind("Error_", 0) != 0 && qv::fuzz::ParseOf(sql) == qv::fuzz::ParsedAs::kOther) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = (PrepareHome(), true);
    (void)prepared;
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool names = (choice & 4) != 0;
    try {
        switch (choice % 3) {
            case 0: Translate("3", text, names, "", ""); break;
            case 1: {
                std::string kind = "2";
                qv::QvConnection connection;
                // No recordset only when the query failed, and then the kind holds the database's error.
                if (!connection.QvExecute(kind, text, names) && (kind == "2" || kind.empty())) std::abort();
                break;
            }
            default: {
                const auto lines = qv::vb::Split(text, "\n");
                const auto line = [&](std::size_t k) { return k < lines.size() ? lines[k] : std::string(); };
                const bool text_format = (choice & 8) != 0;
                Translate("9", Enciphered(line(0), text_format), names, line(1), Enciphered(line(2), text_format));
            }
        }
    } catch (const qv::ComError&) {
        // an error that nothing handled leaves the public member as a COM client would see it
    }
    return 0;
}
