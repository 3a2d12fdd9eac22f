// The host program's wizard command: opens the analysis wizard on a display, on a new decision or on a
// saved one, and lets the person work in it and every form it opens until they close it. The desktop
// front end draws the forms and answers the boxes with dialogs; what each control does stays the
// wizard's. Without a display the command ends at once. Program's thread.
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include <fmt/core.h>
#include <CLI/CLI.hpp>

#include "conditions/wizard_start_values.h"
#include "drawn_windows.h"
#include "exit_status.h"
#include "module_connection.h"
#include "newcomer_help.h"
#include "saved_decision.h"
#include "wizard/analysis_wizard.h"
#include "wizard/wizard_open.h"

namespace qv::app {
namespace {

using Wizard = wizard::Frm歷史報酬分析精靈;

bool IsPlainId(const std::string& id) {
    return !id.empty() && id.size() <= 40 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Opens the wizard (a new back-test of returns, or decision `id`) and waits until the person closes it.
void RunWizard(const std::string& id) {
    Wizard* wizard = nullptr;
    if (id.empty()) {
        conditions::WizardStart().WizardAnalysisKind = "B";
        wizard = &Wizard::Default();
    } else {
        const std::optional<SavedDecision> decision = FindDecision(id, "錯誤'wizard'：");
        if (!decision) {
            fmt::print(stderr, "wizard: {}: no saved decision has this id\n", id);
            throw CommandEnded{kBadArguments};
        }
        wizard = &wizard::OpenWizardOnDecision(decision->id, decision->kind);
    }
    wizard->Show(true);
    if (ui::DefaultInstance<Wizard>::Exists()) Wizard::Default().Unload();
}

void Run(const std::string& id) {
    if (!desktop::DisplayAvailable()) {
        fmt::print(stderr,
                   "wizard: no display to draw the wizard on: set DISPLAY to an X display (or run the command "
                   "under xvfb-run)\n");
        throw CommandEnded{kBadArguments};
    }
    CheckDataFolder();
    if (!id.empty() && !IsPlainId(id)) {
        fmt::print(stderr, "wizard: {} is no decision id\n", id);
        throw CommandEnded{kBadArguments};
    }
    // Drawn from here on: the splash while the request is prepared, then the wizard and its forms.
    const DrawnWindows drawn(desktop::Boxes::kDialogs);
    if (!drawn.Drawing()) {
        fmt::print(stderr, "wizard: no display to draw the wizard on: the display named cannot be opened\n");
        throw CommandEnded{kBadArguments};
    }
    ConnectLikeACall("wizard");
    RunWizard(id);
    DropOwnScratchTables();
}

}  // namespace

void AddWizardCommand(CLI::App& app) {
    auto id = std::make_shared<std::string>();
    CLI::App* command =
        app.add_subcommand("wizard", "Open the analysis wizard on a display: a new decision, or the saved decision ID");
    command->add_option("ID", *id, "A saved decision's id (條件編號) to open, e.g. S00140");
    command->footer(
        "Exit status: 0 the wizard was closed, 2 bad arguments or no display, 3 the database cannot be reached.\n"
        "Example: xvfb-run qvlink wizard S00140   (on a machine without a screen)");
    command->callback([id] { Run(*id); });
}

}  // namespace qv::app
