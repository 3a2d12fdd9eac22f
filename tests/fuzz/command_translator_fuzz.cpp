// Fuzz target of the command translator: any text goes through GFun_ConvertToSql against a small catalogue
// held in memory (no database connection, so every lookup fails as a lost connection would). Nothing may
// crash, and whatever is not an "Error_" text must be exactly one SELECT.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalogue/catalogue_state.h"
#include "catalogue/command_translator.h"
#include "catalogue/well_known_views.h"
#include "foundation/request_context.h"
#include "one_select.h"

namespace {

qv::catalogue::TableDefinition Entry(const char* code, const char* name, const char* view) {
    qv::catalogue::TableDefinition entry;
    entry.QvMenuId = code;
    entry.DisplayName = name;
    entry.ViewName = view;
    return entry;
}

void PrepareCatalogue() {
    auto& catalogue = qv::catalogue::Catalogue();
    catalogue.TableDefinitions = {Entry("A058", "全部代號表", "sysindicall"),
                                  Entry("A109", "產業分類對照表", "sysa109")};
    catalogue.TablePermissions = {Entry("M002", "日收盤表排行", "sysdbase"),
                                  Entry("M061", "日收盤還原表排行", "sysdbasere"),
                                  Entry("M154", "日收盤還原表排行(還原分紅)", "sysdbasere2"),
                                  Entry("M009", "月營收表", "[sysmian]"),
                                  Entry("A058", "全部代號表", "sysindicall"),
                                  Entry("M900", "空白視圖", "[sys mian view]")};
    qv::catalogue::Views().View_A058 = "sysindicall";
    qv::catalogue::Views().View_A062 = "sysindex";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = (PrepareCatalogue(), true);
    (void)prepared;
    std::string command(reinterpret_cast<const char*>(data), size);
    std::string usage;
    qv::foundation::Context().Trace.clear();
    const std::string result = qv::catalogue::GFun_ConvertToSql("SQL1", command, usage);
    if (result != command) std::abort();
    if (result.rfind("Error_", 0) != 0 && qv::fuzz::ParseOf(result) != qv::fuzz::ParsedAs::kOneSelect) std::abort();
    return 0;
}
