// Reading a condition's header row.
#include "wizard/condition_header.h"

#include "catalogue/record_reader.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"

namespace qv::wizard {

ConditionHeader ReadConditionHeader(const std::string& id) {
    ConditionHeader header;
    ado::RecordsetPtr row = foundation::FunRs_Execute(
        "select 條件編號, 條件名稱, 權限 from sysclece where 條件編號='" + foundation::SqlTextValue(id) + "'",
        "錯誤''：");
    if (foundation::QueryRunner().QueryOk && row && !row->Eof()) {
        header = {catalogue::TextValue(row->Fields("條件編號").Value()),
                  vb::Trim(catalogue::TextValue(row->Fields("條件名稱").Value())),
                  vb::Trim(catalogue::TextValue(row->Fields("權限").Value()))};
    }
    foundation::Sub_CloseRecordset(row);
    return header;
}

std::string ConditionCaption(const std::string& id) {
    const std::string name = ReadConditionHeader(id).name;
    return name.empty() ? id : name;
}

}  // namespace qv::wizard
