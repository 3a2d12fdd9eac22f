// The catalogue's per-thread state.
#include "catalogue/catalogue_state.h"

#include "platform/system/thread_state.h"

namespace qv::catalogue {

CatalogueState& Catalogue() {
    thread_local CatalogueState state = [] {
        RegisterThreadStateReset("catalogue.state", [] { Catalogue() = CatalogueState{}; });
        return CatalogueState{};
    }();
    return state;
}

}  // namespace qv::catalogue
