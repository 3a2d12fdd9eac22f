// The prompter of the desktop front end: each message box is a modal Qt message box with the style's
// buttons, icon and default button, each input box a modal Qt input dialog; both over the active form's
// window. Qt's GUI thread.
#pragma once

#include "platform/ui/prompter.h"

namespace qv::desktop {

class DialogPrompter : public ui::Prompter {
public:
    ui::MsgBoxResult Message(const ui::MessageBoxRequest& request) override;
    std::optional<std::string> Input(const ui::InputBoxRequest& request) override;
};

}  // namespace qv::desktop
