// The catalogue's per-thread state.
#include "catalogue/catalogue_state.h"

#include "platform/system/thread_state.h"

namespace qv::catalogue {

CatalogueState& Catalogue() {
    return ThreadState<CatalogueState>();
}

const TableDefinitionList& TableEntries() {
    return Catalogue().TableDefinitions;
}

const TableDefinitionList& PermittedEntries() {
    return Catalogue().TablePermissions;
}

}  // namespace qv::catalogue
