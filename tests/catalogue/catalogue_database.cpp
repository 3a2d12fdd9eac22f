// Per-test copies of the small sample database.
#include "catalogue_database.h"

#include "catalogue/catalogue_state.h"
#include "catalogue/table_permissions.h"

namespace qv::catalogue::testing {

// The catalogue needs the catalogue, reference and settings rows, which every profile holds; a short
// daily window keeps the shared build quick.
CatalogueDatabase::CatalogueDatabase()
    : CopiedDatabaseTest(qv::testing::TemplateDatabase({"catalogue_database", 12, 20240603, "quotes"}), "", false) {}

void CatalogueDatabase::LoadPermissions() {
    Catalogue().TablePermissions = GFun_LoadTablePermissions();
}

}  // namespace qv::catalogue::testing
