// The saved-command answers (see saved_commands.h). Client's thread.
#include "service/saved_commands.h"

#include "foundation/cipher.h"
#include "screening/saved_filter_commands.h"
#include "service/call_log.h"

namespace qv::service {

std::string FunStr_Kind3Branch(const std::string& command, bool with_names) {
    return screening::FunStr_SavedFilterCommand(command, with_names);
}

std::string FunStr_Kind9Branch(const std::string& command, const std::string& date, bool with_names,
                               const std::string& stocks) {
    std::int16_t key = 0;
    const std::string items = foundation::Crypt().Fun解密(command, key);
    const std::string codes = foundation::Crypt().Fun解密(stocks, key);
    LogG("命令待解析(9)");
    return screening::FunStr_SavedFilterSQLForDate(items, date, with_names, codes);
}

}  // namespace qv::service
