// Finding a saved decision (see saved_decision.h).
#include "saved_decision.h"

#include "catalogue/catalogue_lookups.h"
#include "catalogue/record_reader.h"
#include "foundation/query_runner.h"

namespace qv::app {

std::optional<SavedDecision> FindDecision(const std::string& id, const std::string& error_tag) {
    auto header = foundation::FunRs_Execute(
        "select 條件編號, 哪一面 from " + catalogue::FunStr_TableDefViewName("A036") + " where 條件編號='" + id + "'",
        error_tag);
    if (!foundation::QueryRunner().QueryOk || !header || header->Eof()) return std::nullopt;
    SavedDecision decision{catalogue::TextValue(header->Fields("條件編號").Value()),
                           catalogue::TextValue(header->Fields("哪一面").Value())};
    foundation::Sub_CloseRecordset(header);
    if (decision.kind != "B" && decision.kind != "V") return std::nullopt;
    return decision;
}

}  // namespace qv::app
