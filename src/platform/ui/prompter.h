// Message boxes and input boxes. The system asks through MsgBox() and InputBox(); a Prompter answers.
// The headless default writes each question to the prompt log in the data folder and answers as a
// user who cancels would (Cancel, No, or OK when that is the only button; the empty text for an input
// box). Tests and front ends install their own prompter; the installed prompter is per thread.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::ui {

// Button sets, icons and default button of a message box (VB's MsgBox style numbers, added together).
enum MsgBoxStyle : int {
    kOkOnly = 0,
    kOkCancel = 1,
    kAbortRetryIgnore = 2,
    kYesNoCancel = 3,
    kYesNo = 4,
    kRetryCancel = 5,
    kCritical = 16,
    kQuestion = 32,
    kExclamation = 48,
    kInformation = 64,
    kDefaultButton2 = 256,
    kDefaultButton3 = 512,
    kSystemModal = 4096,
};

// The button a message box was answered with (VB's MsgBox results).
enum MsgBoxResult : int { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

struct MessageBoxRequest {
    std::string prompt;
    int style = kOkOnly;
    std::string title;
    int Buttons() const { return style & 7; }
    int Icon() const { return style & 0x70; }
};

struct InputBoxRequest {
    std::string prompt;
    std::string title;
    std::string default_text;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgBoxResult Message(const MessageBoxRequest& request) = 0;
    // The typed text, or nothing when the user cancelled.
    virtual std::optional<std::string> Input(const InputBoxRequest& request) = 0;
};

// The answer of a user who cancels: Cancel where the box has it, else No, else Abort; OK for OK only.
MsgBoxResult CancellingAnswer(int style);

// The headless default: logs every box to "prompts.log" in the data folder (errors ignored) and gives
// the cancelling answer.
class LoggingPrompter : public Prompter {
public:
    MsgBoxResult Message(const MessageBoxRequest& request) override;
    std::optional<std::string> Input(const InputBoxRequest& request) override;
};

// A prompter that answers from a script and records what it was asked. When the script runs out it
// answers as a cancelling user.
class ScriptedPrompter : public Prompter {
public:
    void QueueAnswer(MsgBoxResult answer) { answers_.push_back(answer); }
    void QueueInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
    MsgBoxResult Message(const MessageBoxRequest& request) override;
    std::optional<std::string> Input(const InputBoxRequest& request) override;
    const std::vector<MessageBoxRequest>& Messages() const { return messages_; }
    const std::vector<InputBoxRequest>& Inputs() const { return input_requests_; }

private:
    std::deque<MsgBoxResult> answers_;
    std::deque<std::optional<std::string>> inputs_;
    std::vector<MessageBoxRequest> messages_;
    std::vector<InputBoxRequest> input_requests_;
};

// Installs the prompter of this thread; null restores the headless default.
void SetPrompter(std::shared_ptr<Prompter> prompter);
Prompter& CurrentPrompter();

// VB's MsgBox and InputBox on this thread's prompter. InputBox gives the empty text when cancelled.
MsgBoxResult MsgBox(const std::string& prompt, int style = kOkOnly, const std::string& title = {});
std::string InputBox(const std::string& prompt, const std::string& title = {}, const std::string& default_text = {});

}  // namespace qv::ui
