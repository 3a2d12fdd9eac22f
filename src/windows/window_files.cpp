// Finding and using the windows' optional clip and icon files.
#include "windows/window_files.h"

#include <filesystem>
#include <map>
#include <string>

#include "foundation/component_folder.h"
#include "platform/system/path_watch.h"
#include "platform/system/thread_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "qvlink/errors.h"

namespace qv::windows {
namespace fs = std::filesystem;

namespace {

// This thread's last look at each clip file, by path: a clip is looked for on every call.
struct ClipLooks {
    std::map<std::string, platform::KeptLook<bool>, std::less<>> by_path;
};

bool IsClipFile(const fs::path& clip) {
    return platform::LookAgainIfChanged(ThreadState<ClipLooks>().by_path[clip.native()], clip, platform::Watched::Entry,
                                        [](const fs::path& path) {
                                            std::error_code error;
                                            return fs::is_regular_file(path, error);
                                        });
}

}  // namespace

bool PlayComponentClip(ui::Animation& animation, std::string_view file_name) {
    const fs::path clip = foundation::ComponentFolderAsNamed() / std::string(file_name);
    if (!IsClipFile(clip)) return false;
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
