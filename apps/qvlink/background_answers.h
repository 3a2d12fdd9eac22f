// How the back-test command answers the wizard's message boxes while it runs a decision unattended, as
// the background server does: the question whether to compute again when results are stored is
// answered No (the run continues after the stored records); a message with only an OK button (the save's
// "儲存成功！" among them) is acknowledged; every other box, a question or an error, is answered as a
// cancelling user would and remembered, so that the run fails and says which box came instead of waiting
// for an answer nobody gives. Each box is logged as the headless default logs it. Program's thread.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/prompter.h"

namespace qv::app {

class BackgroundAnswers : public ui::Prompter {
public:
    ui::MsgBoxResult Message(const ui::MessageBoxRequest& request) override;
    std::optional<std::string> Input(const ui::InputBoxRequest& request) override;

    // Whether the save said "儲存成功！".
    bool Saved() const { return saved_; }
    // The first question or error without a prepared answer, as "[title] prompt"; nothing while there was none.
    const std::optional<std::string>& Unexpected() const { return unexpected_; }

private:
    ui::LoggingPrompter log_;
    bool saved_ = false;
    std::optional<std::string> unexpected_;
};

}  // namespace qv::app
