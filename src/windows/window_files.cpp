// Finding and using the windows' optional clip and icon files.
#include "windows/window_files.h"

#include <filesystem>
#include <string>

#include "foundation/component_folder.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "qvlink/errors.h"

namespace qv::windows {
namespace fs = std::filesystem;

bool PlayComponentClip(ui::Animation& animation, std::string_view file_name) {
    const fs::path clip = foundation::ComponentFolderAsNamed() / std::string(file_name);
    std::error_code error;
    if (!fs::is_regular_file(clip, error)) return false;
    try {
        animation.Open(clip.string());
        animation.Play();
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

void LoadFormIcon(ui::Form& form) {
    const fs::path folder = foundation::ComponentFolderAsNamed();
    std::error_code error;
    fs::path icon = folder / "Qv.ico";
    if (!fs::is_regular_file(icon, error)) icon = folder.parent_path() / "Qv.ico";
    if (fs::is_regular_file(icon, error)) form.Icon = icon.string();
}

}  // namespace qv::windows
