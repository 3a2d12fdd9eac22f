// The host program's back-test command, the host of the background computation: opens the analysis
// wizard on a saved decision (its start-up restores every setting), walks it to the period page with
// Next as a user would, starts the computation (its progress on standard error), saves
// the results with the report page's save button, prints the report the save stored and, when asked,
// exports the results workbook; a decision of the system or the administrator, which is never
// overwritten, is reported and exported without a save. Or serves every queued background request once,
// each workbook stored with its decision and the request marked computed ("1") or failed ("3"). The
// wizard's message boxes are answered as the background server answers them (background_answers.h).
// Program's thread.
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/core.h>
#include <CLI/CLI.hpp>

#include "background_answers.h"
#include "backtest_progress.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/record_reader.h"
#include "drawn_windows.h"
#include "exit_status.h"
#include "foundation/failed_queries.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "module_connection.h"
#include "newcomer_help.h"
#include "platform/ui/form.h"
#include "platform/ui/prompter.h"
#include "saved_decision.h"
#include "windows/backtest_progress_window.h"
#include "wizard/analysis_wizard.h"
#include "wizard/wizard_captions.h"
#include "wizard/wizard_computation.h"
#include "wizard/wizard_globals.h"
#include "wizard/wizard_open.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

using Wizard = wizard::Frm歷史報酬分析精靈;

struct BacktestArguments {
    std::string decision_id;
    std::string workbook;
    bool queued = false;
};

// Decision ids are letters, digits and underscores; anything else never reaches a statement.
bool IsDecisionId(const std::string& id) {
    static const std::regex pattern("[A-Za-z0-9_]{1,40}");
    return std::regex_match(id, pattern);
}

// The scope of decision `id` and, for a user's decision, the computer it belongs to, on whose behalf the
// host runs it as the background server does; empty texts for a decision without a header.
struct DecisionScope {
    std::string scope;  // 權限: "\\使用者", "\\系統的" or "\\管理者"
    std::string owner;  // 使用者名稱 of a user's decision, else empty
};

DecisionScope ReadDecisionScope(const std::string& id) {
    auto header = foundation::FunRs_Execute("select 權限, 使用者名稱 from sysclece where 條件編號='" + id + "'",
                                            "錯誤'backtest'：");
    DecisionScope read;
    if (foundation::QueryRunner().QueryOk && header && !header->Eof()) {
        read.scope = catalogue::TextValue(header->Fields("權限").Value());
        if (read.scope == "\\使用者") read.owner = catalogue::TextValue(header->Fields("使用者名稱").Value());
    }
    foundation::Sub_CloseRecordset(header);
    return read;
}

// Why the results of a decision of `scope` are not saved: the system's decision would only be saved as a
// new decision under a name, the administrator's is never overwritten. Empty for a scope saved in place.
std::string NotSavedReason(const std::string& scope) {
    if (scope == "\\系統的") return "a decision of the system is never overwritten";
    if (scope == "\\管理者") return "a decision of the administrator is never overwritten";
    return {};
}

// The reason a run of decision `id` failed, told on standard error.
struct RunFailed {
    std::string reason;
};

// One unattended run: the wizard's boxes answered as the background server does while it lasts; the
// wizard and the progress window unloaded and the default prompter back when it ends.
class UnattendedRun {
public:
    UnattendedRun() { ui::SetPrompter(answers_); }
    ~UnattendedRun() {
        if (ui::DefaultInstance<windows::Frm進度顯示表單>::Exists()) windows::Frm進度顯示表單::Default().Unload();
        if (ui::DefaultInstance<Wizard>::Exists()) Wizard::Default().Unload();
        ui::SetPrompter(nullptr);
    }
    UnattendedRun(const UnattendedRun&) = delete;
    UnattendedRun& operator=(const UnattendedRun&) = delete;

    const BackgroundAnswers& Answers() const { return *answers_; }
    // Fails the run when a box came that the background server has no answer for.
    void CheckAnswers() const {
        if (answers_->Unexpected()) throw RunFailed{"no answer for the wizard's box " + *answers_->Unexpected()};
    }

private:
    std::shared_ptr<BackgroundAnswers> answers_ = std::make_shared<BackgroundAnswers>();
};

// Fails the run when a statement failed since the run began: the run would go on with what it could
// not read, report a shorter period or figures of nothing, and save that over the decision.
void CheckQueries() {
    const auto& failure = foundation::FirstFailedQuery();
    if (failure) throw RunFailed{"a query failed: " + failure->Error + "\n  the query: " + failure->Sql};
}

// Clicks Next from the report page an opened decision starts on, through the settings pages, until it
// offers to start the computation on the period page.
void WalkToPeriodPage(Wizard& wizard, const UnattendedRun& run) {
    ui::CommandButton& next = wizard.Cmd下一步();
    while (next.Caption() == wizard::kNextCaption) {
        const int page = wizard.Variables().CurrentPage;
        next.UserClick();
        run.CheckAnswers();
        // A page that stays put because its settings could not be read says why.
        CheckQueries();
        if (wizard.Variables().CurrentPage == page)
            throw RunFailed{fmt::format("the wizard's Next does not leave page {}: the settings are incomplete", page)};
    }
    if (next.Caption() != wizard::kComputeCaption)
        throw RunFailed{"the period page offers \"" + next.Caption() + "\" instead of the computation"};
}

// Starts the computation of decision `id` with Next, its progress on standard error; the wizard shows the
// report page after it.
void Compute(Wizard& wizard, const UnattendedRun& run, const std::string& id) {
    {
        BacktestProgress progress("backtest " + id, wizard.Cycle().DTPicker期間迄.Value());
        wizard.Cmd下一步().UserClick();
        if (wizard.Variables().CurrentPage == 5) progress.Finish();
    }
    run.CheckAnswers();
    CheckQueries();
    if (wizard.Variables().ResultEndDate == "EOF") throw RunFailed{"the period has no trading day"};
    if (wizard.Variables().CurrentPage != 5) throw RunFailed{"the computation did not reach the report page"};
}

// One transaction around the save: it is kept only when the whole save went through, so a save that
// fails half way leaves the decision's settings, records, trades and summary as they were.
class SaveTransaction {
public:
    SaveTransaction() : connection_(foundation::QueryRunner().Conn) {
        if (!connection_) throw RunFailed{"the database connection is closed"};
        connection_->BeginTrans();
    }
    ~SaveTransaction() {
        if (committed_) return;
        try {
            connection_->RollbackTrans();
        } catch (const std::exception&) {
            // A failed statement may have ended the transaction already: nothing is left to undo.
        }
    }
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

    void Commit() {
        connection_->CommitTrans();
        committed_ = true;
    }

private:
    ado::ConnectionPtr connection_;
    bool committed_ = false;
};

// Saves the results with Next under the save caption; the report, its overall statistics filled in, is
// the one the save stored with the decision.
std::string SaveResults(Wizard& wizard, const UnattendedRun& run) {
    SaveTransaction transaction;
    wizard.Cmd下一步().UserClick();
    run.CheckAnswers();
    CheckQueries();
    if (!run.Answers().Saved()) throw RunFailed{"the results could not be saved"};
    transaction.Commit();
    return wizard::LastWizardRun().ReportText;
}

// Where a run's workbook goes: nowhere, to the user's file, or (a queued request) to the background
// server's workbook path, from which the export stores it with the decision.
struct WorkbookTarget {
    std::string interactive_path;
    std::string request_path;
};

void PrintReport(std::string report) {
    std::erase(report, '\r');
    fmt::print("{}\n", report);
}

// Runs decision `id` headless through the wizard, saves its results (a user's decision only) and exports
// its workbook as `target` says; prints the report unless `quiet`.
void RunThroughWizard(const std::string& id, const std::string& kind, const WorkbookTarget& target, bool quiet) {
    UnattendedRun run;
    foundation::ForgetFailedQueries();
    // The host computes itself: no background queueing, no look at the decision's background status.
    wizard::Opening().UserRightsList = "▲";
    // A user's decision is computed on its owner's behalf: the save keeps it in place under its owner.
    const DecisionScope scope = ReadDecisionScope(id);
    const std::string& owner = scope.owner;
    const std::string not_saved = NotSavedReason(scope.scope);
    Wizard& wizard = wizard::OpenWizardOnDecision(id, kind, owner);
    run.CheckAnswers();
    CheckQueries();
    // A workbook path makes the run a background request's: the export stores the workbook with the decision.
    if (!target.request_path.empty()) {
        const foundation::RequestContext& context = foundation::Context();
        wizard::SetBackgroundRequest(target.request_path, owner.empty() ? context.ComputerName : owner,
                                     context.AdminName);
    }
    WalkToPeriodPage(wizard, run);
    CheckQueries();
    Compute(wizard, run, id);
    if (not_saved.empty()) {
        const std::string report = SaveResults(wizard, run);
        if (!quiet) PrintReport(report);
    } else {
        fmt::print(stderr, "backtest: {}: the results are not saved: {}\n", id, not_saved);
        // The report is printed with its overall statistics, which a save would have completed.
        wizard::Sub_CompleteWizardReportStatistics(wizard);
        run.CheckAnswers();
        CheckQueries();
    }
    if (!target.interactive_path.empty() || !target.request_path.empty()) {
        const bool exported = wizard::Fun_ExportWizardResults(wizard, target.interactive_path);
        run.CheckAnswers();
        if (!exported) throw RunFailed{"the workbook could not be written"};
    }
    if (!not_saved.empty() && !quiet) PrintReport(wizard.Txt歷史報酬分析報告().Text());
}

// Runs decision `id` (see RunThroughWizard). False, with the reason on standard error, when the decision
// cannot be run, saved or exported.
bool RunDecision(const std::string& id, const WorkbookTarget& target, bool quiet) {
    foundation::ForgetFailedQueries();
    const std::optional<SavedDecision> decision = FindDecision(id, "錯誤'backtest'：");
    if (!decision) {
        if (const auto& failure = foundation::FirstFailedQuery())
            fmt::print(stderr, "backtest: {}: a query failed: {}\n  the query: {}\n", id, failure->Error, failure->Sql);
        else
            fmt::print(stderr, "backtest: {}: no saved decision has this id\n", id);
        return false;
    }
    // From here on the decision goes by its stored id, so nothing is written under the case typed.
    try {
        RunThroughWizard(decision->id, decision->kind, target, quiet);
        return true;
    } catch (const RunFailed& failed) {
        fmt::print(stderr, "backtest: {}: {}\n", decision->id, failed.reason);
    } catch (const std::exception& error) {
        fmt::print(stderr, "backtest: {}: {}\n", decision->id, error.what());
    }
    return false;
}

// Every queued request, each once: 狀態 "1" when it was computed and its workbook stored, else "3".
bool ServeQueue() {
    auto queue = foundation::FunRs_Execute(
        "select 條件編號 from sysBkCount where isnull(狀態,'') not in ('1','3') order by 排入時間", "錯誤'backtest'：");
    if (!foundation::QueryRunner().QueryOk || !queue) {
        fmt::print(stderr, "backtest: the queue cannot be read\n");
        throw CommandEnded{kErrorAnswer};
    }
    std::vector<std::string> ids;
    for (; !queue->Eof(); queue->MoveNext()) ids.push_back(catalogue::TextValue(queue->Fields("條件編號").Value()));
    // Each request's workbook is written to a folder of this process, from which the export stores it.
    const fs::path folder = fs::temp_directory_path() / fmt::format("qvlink-backtest-{}", ::getpid());
    fs::create_directories(folder);
    bool all = true;
    for (const std::string& id : ids) {
        const bool ok =
            IsDecisionId(id) &&
            RunDecision(id, {.interactive_path = {}, .request_path = (folder / (id + ".xlsx")).string()}, true);
        all = all && ok;
        foundation::FunRs_Execute(std::string("update sysBkCount set 狀態='") + (ok ? "1" : "3") +
                                      "' where 條件編號='" + foundation::SqlTextValue(id) + "'",
                                  "錯誤'backtest'：");
        fmt::print("{}\t{}\n", id, ok ? "1" : "3");
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return all;
}

// Why no workbook can be written at `path`, told for a person; nothing when it can. Checked before the
// run, which would otherwise be computed and saved for a workbook that then fails.
std::optional<std::string> WorkbookPathFault(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) return fmt::format("{} is a folder; name the workbook's file", path);
    const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    if (!fs::is_directory(folder, error))
        return fmt::format("the folder {} of the workbook does not exist; make it first or name another one",
                           folder.string());
    const fs::path writable = fs::exists(path, error) ? fs::path(path) : folder;
    if (::access(writable.c_str(), W_OK) != 0)
        return fmt::format("{} cannot be written: {}", writable.string(),
                           std::error_code(errno, std::generic_category()).message());
    return std::nullopt;
}

void Run(const BacktestArguments& arguments) {
    CheckDataFolder();
    if (arguments.queued == !arguments.decision_id.empty() || (arguments.queued && !arguments.workbook.empty())) {
        fmt::print(stderr, "backtest: give either a decision id or --queued (and --workbook only with an id)\n");
        throw CommandEnded{kBadArguments};
    }
    if (!arguments.queued && !IsDecisionId(arguments.decision_id)) {
        fmt::print(stderr, "backtest: {} is no decision id\n", arguments.decision_id);
        throw CommandEnded{kBadArguments};
    }
    if (!arguments.workbook.empty()) {
        if (auto fault = WorkbookPathFault(arguments.workbook)) {
            fmt::print(stderr, "backtest: no workbook can be written: {}\n", *fault);
            throw CommandEnded{kBadArguments};
        }
    }
    // On a display the splash, the progress window and the save's wait window are drawn; the wizard's
    // boxes are answered as the background server answers them all the same.
    const DrawnWindows drawn(desktop::Boxes::kHostPrompter);
    ConnectLikeACall("backtest");
    const bool ok = arguments.queued ? ServeQueue()
                                     : RunDecision(arguments.decision_id,
                                                   {.interactive_path = arguments.workbook, .request_path = {}}, false);
    DropOwnScratchTables();
    if (!ok) throw CommandEnded{kRaised};
}

}  // namespace

void AddBacktestCommand(CLI::App& app) {
    auto arguments = std::make_shared<BacktestArguments>();
    CLI::App* command = app.add_subcommand("backtest", "Run a saved back-test decision and print its report");
    command->add_option("ID", arguments->decision_id, "The decision's id (條件編號), e.g. S00140");
    command->add_option("--workbook", arguments->workbook, "Also write the results workbook to FILE")
        ->option_text("FILE");
    command->add_flag("--queued", arguments->queued,
                      "Serve every queued background request once, storing each workbook with its decision");
    command->footer(
        "Exit status: 0 computed (and saved, exported), 1 the decision cannot be run, saved or exported (its\n"
        "reason printed; nothing saved), or a queued request failed, 2 bad arguments (a workbook that cannot be\n"
        "written included), 3 the database cannot be reached.\n"
        "Example: qvlink backtest S00140 --workbook long.xlsx");
    command->callback([arguments] { Run(*arguments); });
}

}  // namespace qv::app
