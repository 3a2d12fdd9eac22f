// The answers of an unattended run.
#include "background_answers.h"

#include "wizard/wizard_computation.h"

namespace qv::app {
namespace {

constexpr const char* kSavedMessage = "儲存成功！";

}  // namespace

ui::MsgBoxResult BackgroundAnswers::Message(const ui::MessageBoxRequest& request) {
    // The prepared answers are those a cancelling user gives, so the log's answer is the one given.
    const ui::MsgBoxResult answer = log_.Message(request);
    const bool results_exist = request.title == wizard::kResultsExistTitle && request.Buttons() == ui::kYesNo;
    // A box with only an OK button tells something rather than asks; an error told so fails the run.
    const bool told = request.Buttons() == ui::kOkOnly && request.Icon() != ui::kCritical;
    saved_ = saved_ || (told && request.prompt == kSavedMessage);
    if (!results_exist && !told && !unexpected_) unexpected_ = "[" + request.title + "] " + request.prompt;
    return answer;
}

std::optional<std::string> BackgroundAnswers::Input(const ui::InputBoxRequest& request) {
    log_.Input(request);
    if (!unexpected_) unexpected_ = "[" + request.title + "] " + request.prompt;
    return std::nullopt;
}

}  // namespace qv::app
