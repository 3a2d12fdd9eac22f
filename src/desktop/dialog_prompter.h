// The prompter of the desktop front end: each message box is a modal Qt message box with the style's
// buttons under the system's captions (確定, 取消, 是(&Y), 否(&N) ...), its icon and default button, each
// input box a modal Qt input dialog wide enough for the text it proposes; both over the active form's
// window and answerable whatever state that window is in. Qt's GUI thread.
#pragma once

#include "platform/ui/prompter.h"

namespace qv::desktop {

class DialogPrompter : public ui::Prompter {
public:
    ui::MsgBoxResult Message(const ui::MessageBoxRequest& request) override;
    std::optional<std::string> Input(const ui::InputBoxRequest& request) override;
};

}  // namespace qv::desktop
