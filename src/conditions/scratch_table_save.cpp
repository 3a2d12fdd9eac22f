// The one statement that keeps a SELECT's rows in a scratch table.
#include "conditions/scratch_table_save.h"

#include "foundation/query_runner.h"
#include "foundation/scratch_tables.h"
#include "foundation/sql_text.h"

namespace qv::conditions {

std::string ScratchTableName(const std::string& suffix) {
    return foundation::HostScratchTableName(suffix);
}

bool FunBool_SaveQueryToTable(const std::string& table, const std::string& query, const std::string& mode,
                              const std::string& tag, const std::string& prelude, const std::string& columns,
                              const std::string& suffix) {
    const std::string bracketed = "[" + foundation::SqlBracketName(table) + "]";
    std::string statement =
        prelude + " if exists(SELECT * FROM sysobjects WHERE (name='" + foundation::SqlTextValue(table) + "')) ";
    if (mode == "取代") {
        statement += " drop table " + bracketed + " ";
        statement += " SELECT * Into " + bracketed + " FROM (" + query + ") [加入的資料內容] ";
    } else if (mode == "加入") {
        statement += " insert Into " + bracketed + " " + columns + " " + query;
    }
    statement += suffix;
    auto recordset = foundation::FunRs_Execute(statement, tag);
    foundation::Sub_CloseRecordset(recordset);
    return foundation::QueryRunner().QueryOk;
}

}  // namespace qv::conditions
