#include "foundation/component_folder.h"

#include "platform/system/data_folder.h"

namespace qv::foundation {

std::filesystem::path ComponentFolder() {
    try {
        return platform::EnsureDataFolder();
    } catch (const std::filesystem::filesystem_error&) {
        return platform::DataFolder();
    }
}

std::filesystem::path ComponentFolderAsNamed() {
    return platform::DataFolder();
}

}  // namespace qv::foundation
