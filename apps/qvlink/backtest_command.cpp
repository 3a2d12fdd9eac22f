// The host program's back-test command: runs a saved decision headless through the analysis wizard
// (its settings restored, the run under the progress window, the report of its day records), prints the
// report and, when asked, writes the results workbook; or serves every queued background request once,
// storing each workbook with its decision and marking the request computed ("1") or failed ("3").
// A progress bar goes to standard error on a terminal. Program's thread.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <CLI/CLI.hpp>

#include "backtest/engine/backtest_run.h"
#include "backtest/excel/export_driver.h"
#include "backtest/records/results_save.h"
#include "backtest/records/settings_storage.h"
#include "backtest/report/decision_return_report.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/group_sample.h"
#include "catalogue/record_reader.h"
#include "catalogue/sample_market.h"
#include "exit_status.h"
#include "foundation/query_runner.h"
#include "newcomer_help.h"
#include "platform/ui/form.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"
#include "platform/vb/text.h"
#include "service/request_preparation.h"
#include "windows/backtest_progress_window.h"
#include "wizard/analysis_wizard.h"
#include "wizard/wizard_computation.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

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

// Draws the progress window's bar on standard error after each turn of the message loop.
class TerminalProgress {
public:
    TerminalProgress() : on_(::isatty(STDERR_FILENO) != 0) {
        if (on_) ui::SetYieldHook([this] { Draw(); });
    }
    ~TerminalProgress() {
        if (!on_) return;
        ui::SetYieldHook({});
        if (drawn_) fmt::print(stderr, "\n");
    }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

private:
    void Draw() {
        using Window = windows::Frm進度顯示表單;
        if (!ui::DefaultInstance<Window>::Exists() || !Window::Default().IsLoaded()) return;
        const ui::ProgressBar& bar = Window::Default().PBar();
        if (bar.Max <= 0) return;
        const int width = 40;
        const int done = std::clamp(static_cast<int>(bar.Value / bar.Max * width), 0, width);
        fmt::print(stderr, "\r[{}{}] {:>5.0f}/{:.0f} {}", std::string(static_cast<std::size_t>(done), '#'),
                   std::string(static_cast<std::size_t>(width - done), ' '), bar.Value, bar.Max,
                   Window::Default().Label日期().Caption());
        drawn_ = true;
    }
    bool on_;
    bool drawn_ = false;
};

// Connects as every library call does; a failure ends the command as a database error.
void Connect() {
    service::Sub_InitLogFolder();
    if (service::FunBool_PrepareRequest("1", "", false, "")) return;
    fmt::print(stderr, "backtest: the database cannot be reached\n");
    throw CommandEnded{kErrorAnswer};
}

// The analysis kind of the saved decision ("B" or "V"), or nothing when it has no header.
std::optional<std::string> DecisionKind(const std::string& id) {
    auto header = foundation::FunRs_Execute(
        "select 哪一面 from " + catalogue::FunStr_TableDefViewName("A036") + " where 條件編號='" + id + "'",
        "錯誤'backtest'：");
    if (!foundation::QueryRunner().QueryOk || !header || header->Eof()) return std::nullopt;
    return catalogue::TextValue(header->Fields("哪一面").Value());
}

// One side's stored groups ("|"-joined members of the counted groups) as the screening reads them; the
// short side's pairs are stored cover first.
screening::StrategySide StoredSide(const std::array<std::string, 9>& stored, bool short_pairs) {
    screening::StrategySide side;
    side.EventIds = vb::Split(stored[0], "|");
    side.EventFaces = vb::Split(stored[1], "|");
    side.EntryIds = vb::Split(short_pairs ? stored[4] : stored[2], "|");
    side.EntryFaces = vb::Split(short_pairs ? stored[5] : stored[3], "|");
    side.ExitIds = vb::Split(short_pairs ? stored[2] : stored[4], "|");
    side.ExitFaces = vb::Split(short_pairs ? stored[3] : stored[5], "|");
    side.Samples = vb::Split(stored[6], "|");
    const std::size_t groups = std::max<std::size_t>(1, side.EntryIds.size());
    for (std::vector<std::string>* member : {&side.EventIds, &side.EventFaces, &side.EntryIds, &side.EntryFaces,
                                             &side.ExitIds, &side.ExitFaces, &side.Samples}) {
        member->resize(std::max<std::size_t>(groups, 3));
    }
    side.GroupCount = std::to_string(groups);
    side.Enabled.assign(3, {1, true});
    side.EventCaptions.assign(3, "");
    side.ShowEvents = stored[7] == "True" ? 1 : 0;
    side.ShowGroupSamples = stored[8] == "True" ? 1 : 0;
    return side;
}

// How the report describes one stored side: each group with its conditions' ids.
backtest::StrategyGroupSide DescribedSide(const screening::StrategySide& side) {
    backtest::StrategyGroupSide described;
    described.group_count_text = side.GroupCount;
    const std::size_t groups = static_cast<std::size_t>(std::stoi(side.GroupCount));
    for (std::size_t i = 0; i < groups; ++i) {
        described.groups.push_back({true, true, side.EventIds[i], side.EntryIds[i], side.ExitIds[i]});
    }
    return described;
}

struct SavedRun {
    backtest::BacktestRunInputs inputs;
    backtest::ReportDescription description;
};

// The run of saved decision `id` from its settings row, continuing the day records stored for it.
std::optional<SavedRun> LoadSavedRun(const std::string& id, const std::string& kind) {
    wizard::SampleOptionsPage& sample_page = wizard::Frm歷史報酬分析精靈::Default().Options();
    SavedRun run;
    backtest::BacktestRunInputs& inputs = run.inputs;
    // The form's load chose the stock list; a decision with a sample of its own is read again against it.
    std::optional<backtest::BacktestSettingsRecord> record =
        backtest::FunRec_LoadBacktestSettings(id, sample_page.Settings.SampleDailyView);
    if (record && !record->股票樣本.empty() && record->股票樣本 != "B001") {
        sample_page.Sub_SetSampleTable(record->股票樣本);
        record = backtest::FunRec_LoadBacktestSettings(id, sample_page.Settings.SampleDailyView);
    }
    if (!record) return std::nullopt;
    // The strategy groups screen from the group sample of the decision's sample table, as the wizard's
    // opening defines it.
    catalogue::GSub_定義群組樣本變數(record->股票樣本.empty() ? "B001" : record->股票樣本);
    inputs.Settings = *record;
    inputs.ModeLetter = kind == "B" ? "B" : "V";
    inputs.PeriodEnd = record->期間迄;
    const wizard::SampleOptionSettings& sample = sample_page.Settings;
    inputs.Sample = {sample.SampleDailyView,    sample.SampleCodeColumn, sample.SampleIndexStock,
                     sample.SampleChangeColumn, sample.SampleQuoteTable, sample.SampleQuoteCodeColumn,
                     sample.SamplePriceColumn};
    const catalogue::SampleMarketInfo market =
        catalogue::FunAry_SampleMarket(record->股票樣本 == "B001" ? "" : record->股票樣本);
    if (!market[0].empty()) inputs.Benchmark = {market[0], market[1], market[2], market[3], market[4]};
    const std::vector<std::string> weekdays = vb::Split(record->買賣條件計算週期選取單位, "|");
    for (int day = 1; day <= 5; ++day) {
        inputs.WeekdayBoxes.push_back(std::find(weekdays.begin(), weekdays.end(), std::to_string(day)) !=
                                      weekdays.end());
    }
    screening::StrategySettings& strategies = inputs.Strategies;
    strategies.OperationMode = record->操作方式;
    const bool separate = record->多空雙向使用的進出策略分離 != 0;
    const std::array<std::string, 9> long_groups = {
        record->作多使用事件編號, record->作多使用事件哪一面, record->買進條件編號,
        record->買進條件哪一面,   record->賣出條件編號,       record->賣出條件哪一面,
        record->作多分析樣本,     record->作多顯示事件設定,   record->作多顯示分析樣本設定};
    const std::array<std::string, 9> short_groups = {
        record->作空使用事件編號, record->作空使用事件哪一面, record->回補條件編號,
        record->回補條件哪一面,   record->券空條件編號,       record->券空條件哪一面,
        record->作空分析樣本,     record->作空顯示事件設定,   record->作空顯示分析樣本設定};
    const bool short_only = record->操作方式 == "作空";
    strategies.Long = short_only ? StoredSide(short_groups, true) : StoredSide(long_groups, false);
    strategies.Short = StoredSide(separate ? short_groups : long_groups, true);
    strategies.IncludeDelisted = record->目前已下市列入回測;
    strategies.SeparateShortStrategies = separate ? 1 : 0;
    strategies.SampleTable = record->股票樣本.empty() ? "B001" : record->股票樣本;
    inputs.DecisionId = id;
    inputs.SavedDayTable = catalogue::FunStr_TableDefViewName("A048");
    inputs.OpenedFromSaved = true;
    inputs.RecomputeAnswer = 7;

    backtest::ReportDescription& description = run.description;
    description.operation_mode = record->操作方式;
    description.price_rule = record->買賣價位取用原則;
    description.mode_letter = inputs.ModeLetter;
    description.separate_short_strategies = separate;
    description.long_side = DescribedSide(strategies.Long);
    description.short_side = DescribedSide(strategies.Short);
    return run;
}

// Stores the run's day records and trades under the decision, as the wizard's save of the results does
// (its settings are stored already and unchanged), with the report's overall statistics filled in, so
// that the next run continues after them. The state then reads the stored rows.
bool SaveResults(const std::string& id, const backtest::BacktestRunInputs& inputs,
                 const backtest::BacktestRunState& state, const std::string& report, bool stored,
                 backtest::DecisionSaveState& save) {
    save.opened_from_saved = true;
    save.decision_id = id;
    save.saved_condition_number = id;
    save.mode_letter = inputs.ModeLetter;
    save.sample_table_code = inputs.Settings.股票樣本;
    save.caption = inputs.ModeLetter == "B" ? "決策報酬分析精靈" : "實際決策報酬分析精靈";
    save.saved_day_table = inputs.SavedDayTable;
    save.scratch_day_table = state.ScratchTableName;
    save.recompute_answer = stored ? 7 : 6;
    save.settings = inputs.Settings;
    save.settings.報告內容 = report;
    backtest::Sub_FillOverallStatistics(save);
    return backtest::Fun_StoreRunResults(save);
}

// Runs decision `id` headless: the progress window shows each day, the report of its records (the
// stored ones followed by those this run added) is printed unless `quiet`. Unattended (a queued request)
// the workbook is stored with the decision; otherwise it is written to `workbook` when that is not
// empty. False, with the reason on standard error, when the decision cannot be run or exported.
bool RunDecision(const std::string& id, const std::string& workbook, bool unattended, bool quiet) {
    const std::optional<std::string> kind = DecisionKind(id);
    std::optional<SavedRun> run = kind ? LoadSavedRun(id, *kind) : std::nullopt;
    if (!run) {
        fmt::print(stderr, "backtest: {}: no saved decision has this id\n", id);
        return false;
    }
    const backtest::BacktestRunInputs& inputs = run->inputs;
    const std::string& saved_table = inputs.SavedDayTable;
    windows::Frm進度顯示表單& progress = windows::Frm進度顯示表單::Default();
    const double days =
        vb::CDbl(vb::DateSerial(std::stoi(inputs.PeriodEnd.substr(0, 4)), std::stoi(inputs.PeriodEnd.substr(4, 2)),
                                std::stoi(inputs.PeriodEnd.substr(6, 2)))) -
        vb::CDbl(vb::DateSerial(std::stoi(inputs.Settings.期間起.substr(0, 4)),
                                std::stoi(inputs.Settings.期間起.substr(4, 2)),
                                std::stoi(inputs.Settings.期間起.substr(6, 2))));
    progress.Sub_定義PBar(0, wizard::FunInt_ProgressMaximum(days));
    progress.Show();
    const double start_time = vb::CDbl(vb::Now());
    backtest::BacktestRunState state;
    std::string end;
    {
        TerminalProgress bar;
        end = backtest::FunStr_RunBacktest(state, inputs);
        progress.PBar().Value = progress.PBar().Max;
        ui::Yield();
    }
    progress.Unload();
    if (end == "EOF") {
        fmt::print(stderr, "backtest: {}: the period has no trading day\n", id);
        return false;
    }
    auto first_stored = foundation::FunRs_Execute("select top 1 日期 from " + saved_table + " where 代號='" + id + "'",
                                                  "錯誤'backtest'：");
    const bool stored = foundation::QueryRunner().QueryOk && first_stored && !first_stored->Eof();
    const std::string source = wizard::FunStr_ReportRecordSource(saved_table, id, state.ScratchTableName, stored);
    backtest::DecisionSummaryValues summary;
    const std::string built = backtest::Sub_BuildDecisionReturnReport(inputs.Settings.期間起, end, source, start_time,
                                                                      run->description, summary)
                                  .text;
    backtest::DecisionSaveState save;
    if (!SaveResults(id, inputs, state, built, stored, save)) {
        fmt::print(stderr, "backtest: {}: the results could not be saved\n", id);
        return false;
    }
    const std::string& report = save.settings.報告內容;
    if (!quiet) {
        std::string text = report;
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        fmt::print("{}\n", text);
    }
    if (!unattended && workbook.empty()) return true;
    backtest::ExportRequest request;
    backtest::ExportInputs& exported = request.Inputs;
    exported.ReportText = report;
    exported.SampleTableCode = inputs.Settings.股票樣本 == "B001" ? "" : inputs.Settings.股票樣本;
    exported.SeparateStrategies = run->description.separate_short_strategies;
    exported.OperationMode = inputs.Settings.操作方式;
    exported.Cost = static_cast<float>(inputs.Settings.週轉一次交易成本 + inputs.Settings.交易手續費);
    exported.PriceRule = inputs.Settings.買賣價位取用原則;
    exported.ModeLetter = inputs.ModeLetter;
    if (unattended) {
        const fs::path folder = fs::temp_directory_path() / fmt::format("qvlink-backtest-{}", ::getpid());
        fs::create_directories(folder);
        exported.ResultWorkbookPath = (folder / (id + ".xlsx")).string();
    } else {
        exported.InteractiveWorkbookPath = workbook;
    }
    request.Caption = inputs.ModeLetter == "B" ? "決策報酬分析精靈" : "實際決策報酬分析精靈";
    request.DecisionId = id;
    request.SavedDayTable = saved_table;
    request.ScratchDayTable = save.scratch_day_table;  // the saved table: the results are stored now
    request.RecomputeAnswer = save.recompute_answer;
    request.DetailsStored = save.details_stored;
    bool chart_button = false;
    if (backtest::Sub_ExportReportToExcel(request, summary, chart_button)) return true;
    fmt::print(stderr, "backtest: {}: the workbook could not be written\n", id);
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
    bool all = true;
    for (const std::string& id : ids) {
        const bool ok = IsDecisionId(id) && RunDecision(id, "", true, true);
        all = all && ok;
        foundation::FunRs_Execute(
            std::string("update sysBkCount set 狀態='") + (ok ? "1" : "3") + "' where 條件編號='" + id + "'",
            "錯誤'backtest'：");
        fmt::print("{}\t{}\n", id, ok ? "1" : "3");
    }
    return all;
}

void Run(const BacktestArguments& arguments) {
    if (auto missing = MissingDataFolder()) {
        fmt::print(stderr, "qvlink: {}\n", *missing);
        throw CommandEnded{kBadArguments};
    }
    if (arguments.queued == !arguments.decision_id.empty() || (arguments.queued && !arguments.workbook.empty())) {
        fmt::print(stderr, "backtest: give either a decision id or --queued (and --workbook only with an id)\n");
        throw CommandEnded{kBadArguments};
    }
    if (!arguments.queued && !IsDecisionId(arguments.decision_id)) {
        fmt::print(stderr, "backtest: {} is no decision id\n", arguments.decision_id);
        throw CommandEnded{kBadArguments};
    }
    Connect();
    const bool ok =
        arguments.queued ? ServeQueue() : RunDecision(arguments.decision_id, arguments.workbook, false, false);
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
    command->callback([arguments] { Run(*arguments); });
}

}  // namespace qv::app
