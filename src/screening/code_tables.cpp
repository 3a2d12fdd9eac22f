// Code tables and the code-conversion source (see code_tables.h).
#include "screening/code_tables.h"

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "conditions/scratch_table_save.h"
#include "foundation/scratch_tables.h"
#include "platform/vb/text.h"

namespace qv::screening {

std::string FunStr_CodeTable(const std::string& codes) {
    const auto& views = catalogue::Views();
    if (!codes.empty() && codes != catalogue::SampleMembers().GroupSampleSource) return views.View_A058;
    return views.View_B001;
}

std::string FunStr_ScratchTableName(const std::string& suffix) {
    return foundation::HostScratchTableName(suffix);
}

std::string FunStr_CodeConversionSql(std::int16_t convert, const std::string& date) {
    if (convert != -1) return {};
    const std::string& view = catalogue::Catalogue().DailyQuoteView;
    std::string query = "select 股票代號,股票名稱 from " + view + " where 日期='" + date + "' ";
    for (const std::string& fragment :
         {catalogue::FunStr_TableDefFilterCondition("M002"), catalogue::FunStr_TableDefFilterIndex("M002"),
          catalogue::FunStr_TableDefFilterWarrant("M002")}) {
        const std::string dated = vb::Replace(fragment, "'@'", date);
        query += " " + vb::Replace(dated, "[TP]", "[" + view + "]");
    }
    const std::string table = FunStr_ScratchTableName("轉換代號表");
    if (conditions::FunBool_SaveQueryToTable(table, query, "取代", "錯誤''：")) return "[" + table + "]";
    return "(" + query + ")";
}

}  // namespace qv::screening
