// The host program's commands that call the library's public classes: execute (every QvExecute member),
// translate (QvExecute2), data (QvData), login (QvLogIN), register and unregister. A member that raises
// ends the command with status 1 after printing the error's number and description; an answer that is an
// error row or a database error ends it with status 3. Program's thread.
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>

#include <fmt/core.h>
#include <CLI/CLI.hpp>

#include "argument_checks.h"
#include "command_file.h"
#include "drawn_windows.h"
#include "exit_status.h"
#include "foundation/cipher.h"
#include "listed_fields.h"
#include "module_connection.h"
#include "newcomer_help.h"
#include "qvlink/com.h"
#include "qvlink/errors.h"
#include "qvlink/qv_connection.h"
#include "qvlink/qv_login.h"
#include "result_output.h"

namespace qv::app {
namespace {

struct ExecuteArguments {
    std::string member = "QvExecute";
    std::string ip;
    std::string kind;
    std::string command;
};

struct TranslateArguments {
    std::string kind;
    std::string command;
    std::string date;
    std::string stocks;
    bool enciphered = false;
};

struct DataArguments {
    std::string report;
    std::string field;
    std::string code;
    std::string date;
};

constexpr const char* kCommandHelp =
    "The command text; - reads it from standard input, @FILE from the file FILE (for commands longer than "
    "one argument may be)";

// Text read from a stream, as a command (see CommandTextAsWritten).
std::string TextOf(std::istream& in) {
    return CommandTextAsWritten({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

// The command a COMMAND argument stands for: itself, standard input for "-", the file's text for "@FILE".
std::string CommandText(const std::string& argument) {
    if (argument == "-") return TextOf(std::cin);
    if (argument.empty() || argument[0] != '@') return argument;
    return CommandFileText(argument.substr(1));
}

// Runs `call` unless QVLINK_HOME names a folder that does not exist (the call would make it); a raised
// member error is printed and ends the program's command with status 1. On a display the library's
// windows are drawn meanwhile (the splash while the call prepares itself); its boxes stay headless.
void CallMember(const std::function<void()>& call) {
    CheckDataFolder();
    const DrawnWindows drawn(desktop::Boxes::kHostPrompter);
    const ErrorLogWatch watch;
    try {
        call();
    } catch (const ComError& error) {
        fmt::print(stderr, "error {}: {}\n", error.number, error.description);
        ExplainFailedCall(watch, false);
        throw CommandEnded{kRaised};
    }
}

// The text of the answer's error row, or of its value; empty when it has neither.
std::string AnswerText(const MemberAnswer& answer) {
    if (answer.recordset && answer.recordset->State() == ado::adStateOpen && answer.recordset->RecordCount() > 0 &&
        answer.recordset->Fields().Count() > 0) {
        answer.recordset->MoveFirst();
        std::string text = ValueText(answer.recordset->Fields(0L).Value());
        answer.recordset->MoveFirst();
        return text;
    }
    return answer.value ? ValueText(*answer.value) : std::string();
}

// Why `command` is not of the form its kind takes, for the kinds whose answer does not say so: a kind "3"
// command names a category, a condition and a day (category/name/yyyymmdd); without a day the system
// answers the empty list, and a day that is not one of the calendar would be read as another.
std::string MalformedReason(const std::string& kind, const std::string& command) {
    if (PlainKind(kind) != "3" || command.empty()) return {};  // the member answers an empty command itself
    const std::size_t last = command.rfind('/');
    const std::string day = last == std::string::npos ? std::string() : command.substr(last + 1);
    if (std::count(command.begin(), command.end(), '/') != 2 || day.empty())
        return "a kind 3 command is CATEGORY/NAME/YYYYMMDD (for example 技術面篩選/二十日新高/20240628); "
               "without its day it screens nothing";
    if (!IsCalendarDay(day))
        return "the day " + day +
               " of a kind 3 command is no day of the calendar written yyyymmdd (for example "
               "20240628)";
    return {};
}

bool IsErrorText(const std::string& text) {
    return text.rfind("Error_", 0) == 0 || text.rfind("select 'Error_", 0) == 0;
}

// Whether the member answered with an error: an error row ("Error_…" in the first field), an error text
// for a value, a database error (the kind replaced by the error's text, the query's error recorded among
// the call's unusual lines, or no result at all after a failed statement).
bool AnsweredWithError(const MemberAnswer& answer, const std::string& given_kind) {
    if (IsErrorText(AnswerText(answer))) return true;
    const std::string kind = PlainKind(given_kind);
    if (!given_kind.empty() && answer.kind != kind && answer.kind != given_kind) return true;
    if (answer.error_message.find("有查詢錯誤訊息") != std::string::npos) return true;
    const bool no_result = !answer.value && (!answer.recordset || answer.recordset->State() != ado::adStateOpen);
    return no_result && answer.error_message.find("資料庫查詢錯誤") != std::string::npos;
}

// Whether the answer or the call's unusual lines say the call could not be prepared or its login failed.
bool PreparationFailed(const MemberAnswer& answer) {
    const std::string text = answer.error_message + AnswerText(answer);
    for (const char* failure : {"元件初始化失敗", "元件初始化錯誤", "登入驗證失敗"})
        if (text.find(failure) != std::string::npos) return true;
    return false;
}

// The host's one line on an answer that is an error: what went wrong and where to look.
std::string ErrorExplanation(const MemberAnswer& answer, const std::string& given_kind) {
    const std::string text = AnswerText(answer);
    if (IsErrorText(text)) {
        if (text.find("找不到資料表") != std::string::npos)
            return "qvlink: the command names a table this computer cannot use; see `qvlink list tables`, which "
                   "shows each name as a command writes it (a name with parentheses in brackets, such as "
                   "[季稅後純益表(IFRS)])";
        if (text.find("找不到指定的進階篩選") != std::string::npos)
            return "qvlink: no saved condition has this category and name; see `qvlink list conditions`";
        if (text.find("找不到指定的自訂報表") != std::string::npos)
            return "qvlink: no custom report has this name; see `qvlink list reports`";
        return "qvlink: the member answered with an error";
    }
    const std::string kind = PlainKind(given_kind);
    if (!given_kind.empty() && answer.kind != kind && answer.kind != given_kind)
        return "qvlink: the database could not run the query; its message is the kind above";
    return "qvlink: the query failed; the member's ErrorMessage follows";
}

// Tells each field of the tables a failed kind 1 or 5 `command` names that the command writes bare though
// a bare name would end at its parenthesis or sign.
void TellFieldsWrittenBare(const std::string& given_kind, const std::string& command) {
    const std::string kind = PlainKind(given_kind);
    if ((kind != "1" && kind != "5") || command.empty() || !PreparedLikeACall()) return;
    for (const std::string& field : FieldsWrittenBare(command))
        fmt::print(stderr,
                   "qvlink: the command writes the field {} bare; a command writes it {}, in brackets, as `qvlink "
                   "list fields` shows it\n",
                   field, FieldAsWritten(field));
}

// Runs a member through `call` and prints its answer, then on standard error the host's explanation of an
// error answer, the advice for a call that could not be prepared and the member's ErrorMessage; the program
// ends with status 3 when the answer is an error.
void Answer(const std::function<MemberAnswer()>& call, const OutputOptions& options, const std::string& given_kind,
            const std::string& command = {}) {
    CallMember([&] {
        const ErrorLogWatch watch;
        const MemberAnswer answer = call();
        const bool json = options.format == OutputFormat::kJson;
        PrintAnswer(answer, options.format);
        if (!json && !given_kind.empty() && answer.kind != given_kind) fmt::print(stderr, "kind: {}\n", answer.kind);
        const bool unprepared = PreparationFailed(answer);
        const bool failed = unprepared || AnsweredWithError(answer, given_kind);
        // Where settings or a database file are missing, what to do about them is the whole story: the
        // member's own lines would only tell what failed after them.
        const bool setup_fault = failed && SetupAdvice(watch).has_value();
        if (failed && !unprepared && !setup_fault) {
            fmt::print(stderr, "{}\n", ErrorExplanation(answer, given_kind));
            TellFieldsWrittenBare(given_kind, command);
        }
        if (failed) ExplainFailedCall(watch, unprepared);
        // The member's unusual lines of a call that answered (the version probe's special record among them)
        // are for the curious: --verbose prints them.
        if (!json && ((failed && !setup_fault) || options.verbose))
            fmt::print(stderr, "{}", ErrorMessageText(answer.error_message, options.verbose));
        // An answer given though the call's logs could not be written (a full disk) says so as well.
        TellUnwrittenLogs();
        if (failed) throw CommandEnded{kErrorAnswer};
    });
}

MemberAnswer RunExecute(const ExecuteArguments& arguments, const std::string& command) {
    QvConnection connection;
    MemberAnswer answer;
    answer.kind = arguments.kind;
    const std::string& member = arguments.member;
    if (member == "QvExecute") {
        answer.recordset = connection.QvExecute(answer.kind, command);
    } else if (member == "QvExecuteWithLog") {
        std::string log;
        answer.recordset = connection.QvExecuteWithLog(answer.kind, command, log);
        answer.log = log;
    } else if (member == "QvExecuteWithOutApAuth") {
        answer.recordset = connection.QvExecuteWithOutApAuth(answer.kind, command);
    } else if (member == "QvExecute3") {
        ado::RecordsetPtr recordset;
        answer.count = connection.QvExecute3(answer.kind, command, recordset);
        answer.recordset = recordset;
    } else if (member == "QvExecute4") {
        answer.recordset = connection.QvExecute4(answer.kind, command, false, 0, 0);
    } else {
        answer.recordset = connection.QvExecuteWithIP(answer.kind, arguments.ip, command);
    }
    answer.error_message = connection.get_ErrorMessage();
    return answer;
}

// Runs a registration export and prints its result (0 is success), a failure with what the logs recorded.
void ReportExport(const char* what, long (*export_function)()) {
    const ErrorLogWatch watch;
    const long result = export_function();
    if (result != com::kOk) {
        fmt::print(stderr, "{} failed: 0x{:08X}\n", what, static_cast<std::uint32_t>(result));
        TellWhatTheLogsRecorded(watch);
        throw CommandEnded{kRaised};
    }
    fmt::print("{} succeeded\n", what);
}

}  // namespace

void AddExecuteCommand(CLI::App& app, const OutputOptions& options) {
    auto execute_arguments = std::make_shared<ExecuteArguments>();
    CLI::App* execute = app.add_subcommand("execute", "Run a command of a kind through a QvExecute member");
    execute->footer(
        "Kinds and their commands (quote the command: it is one argument):\n"
        "  TREE  the version probe; the command is empty: qvlink execute TREE \"\"\n"
        "  1, 5  a SELECT that names tables as `qvlink list tables` writes them and fields as `qvlink list fields\n"
        "        TABLE` writes them; dates are texts of digits ('20240628', months '202406'); a set of stock codes\n"
        "        may be a placeholder: <Qv代號,1> listed, <Qv代號,2> over the counter, <Qv代號,指數> the indices,\n"
        "        <Qv代號,24> an industry's code, <Qv產業,FOLDER> a stock-group folder, <Qv指數,NAME> a fixed index's\n"
        "        members, <Qv特殊,ID> a saved sample, <Qv一般,VALUE,SAMPLE,SUB-SAMPLE> a sample's sub-category\n"
        "  2     a SELECT from one custom report (`qvlink list reports`), narrowed by 代號 = 'CODE' and then by its\n"
        "        period column (日期, 年月, 年季, 年度) >=, <= or = 'DATE'\n"
        "  3     a saved screening condition on a day: CATEGORY/NAME/YYYYMMDD (`qvlink list conditions`)\n"
        "An E in front (E1) asks for the call's level logs. Kind 9 (a condition's items with a date and a stock\n"
        "list) is translate's: qvlink translate 9 COMMAND --date D --stocks S.\n"
        "Exit status: 0 data or an empty result, 1 the member raised (printed as \"error NUMBER: DESCRIPTION\"),\n"
        "2 bad arguments, 3 the member answered with an error row or a database error.\n"
        "Example: qvlink execute 1 \"select top 5 股票代號, 收盤價 from 日收盤表排行 where 日期 = '20240628' and "
        "股票代號 in <Qv代號,1>\"");
    execute->add_option("--member", execute_arguments->member, "The member that runs it")
        ->check(CLI::IsMember({"QvExecute", "QvExecuteWithLog", "QvExecuteWithOutApAuth", "QvExecute3", "QvExecute4",
                               "QvExecuteWithIP"}));
    execute->add_option("--ip", execute_arguments->ip,
                        "The server QvExecuteWithIP connects to (with that member only)");
    execute->add_option("KIND", execute_arguments->kind, "TREE, 1, 2, 3 or 5 (E in front allowed; see below)")
        ->required();
    execute->add_option("COMMAND", execute_arguments->command, kCommandHelp)->required();
    execute->callback([execute_arguments, &options] {
        const ExecuteArguments& arguments = *execute_arguments;
        if (arguments.member == "QvExecuteWithIP" && arguments.ip.empty())
            throw CLI::ValidationError("--ip", "QvExecuteWithIP needs --ip SERVER");
        if (arguments.member != "QvExecuteWithIP" && !arguments.ip.empty())
            throw CLI::ValidationError("--ip",
                                       "only the member QvExecuteWithIP takes a server: add "
                                       "--member QvExecuteWithIP, or leave --ip out");
        constexpr std::string_view kKinds[] = {"TREE", "1", "2", "3", "5"};
        if (!IsAcceptedKind(arguments.kind, kKinds))
            throw CLI::ValidationError("KIND", "the kind " + arguments.kind +
                                                   " is none of TREE, 1, 2, 3 and 5 (an E in front allowed); "
                                                   "kind 9 is translate's (see qvlink execute --help)");
        const std::string command = CommandText(arguments.command);
        // A command not of its kind's form is not run: the system would answer another question.
        if (const std::string malformed = MalformedReason(arguments.kind, command); !malformed.empty()) {
            fmt::print(stderr, "qvlink: the command is malformed: {}\n", malformed);
            throw CommandEnded{kErrorAnswer};
        }
        Answer([&] { return RunExecute(arguments, command); }, options, arguments.kind, command);
    });
}

void AddTranslateCommand(CLI::App& app, const OutputOptions& options) {
    auto translate_arguments = std::make_shared<TranslateArguments>();
    CLI::App* translate = app.add_subcommand("translate", "Print the SQL a command stands for (QvExecute2)");
    translate->add_option("KIND", translate_arguments->kind, "TREE, 1, 2, 3 or 9")->required();
    translate->add_option("COMMAND", translate_arguments->command, kCommandHelp)->required();
    translate->add_option("--date", translate_arguments->date, "The day of a kind 9 command, yyyymmdd");
    translate->add_option("--stocks", translate_arguments->stocks,
                          "The codes a kind 9 screening starts from, separated by commas: 2330,2603 (or "
                          "'2330','2603'); all listed stocks when left out");
    translate->add_flag("--enciphered", translate_arguments->enciphered,
                        "A kind 9 COMMAND and --stocks are already enciphered, as a client program hands them over");
    translate->footer(
        "Kinds TREE, 1, 2 and 3 take the commands of `qvlink execute` (see its --help). Kind 9 takes the items of a\n"
        "screening condition, the aspect code first, separated by ^;^, each NAME@=@VALUE; the program enciphers\n"
        "them and the stock list as a client program does.\n"
        "Exit status: 0 the SQL printed, 1 the member raised, 2 bad arguments, 3 an error text.\n"
        "Example: qvlink translate 1 \"select top 5 股票代號, 收盤價 from 日收盤表排行 where 股票代號 in <Qv代號,1>\"\n"
        "Example: qvlink translate 9 '6^;^概念編號@=@S00202^;^前多少名@=@top "
        "5^;^期間計算方式@=@0^;^期間種類@=@1^;^期間@=@^;^"
        "期間數目@=@1^;^選股樣本方式@=@1' --date 20240628");
    translate->callback([translate_arguments, &options] {
        TranslateArguments arguments = *translate_arguments;
        constexpr std::string_view kKinds[] = {"TREE", "1", "2", "3", "9"};
        if (!IsAcceptedKind(arguments.kind, kKinds))
            throw CLI::ValidationError(
                "KIND", "the kind " + arguments.kind + " is none of TREE, 1, 2, 3 and 9 (an E in front allowed)");
        const bool screening = PlainKind(arguments.kind) == "9";
        if (screening && !arguments.date.empty() && !IsCalendarDay(arguments.date))
            throw CLI::ValidationError("--date", "the day " + arguments.date +
                                                     " is no day of the calendar written yyyymmdd (for example "
                                                     "20240628)");
        if (!screening && (!arguments.date.empty() || !arguments.stocks.empty() || arguments.enciphered))
            throw CLI::ValidationError("--date", "--date, --stocks and --enciphered belong to kind 9 only");
        std::string command = CommandText(arguments.command);
        if (screening && !arguments.enciphered) {
            if (!arguments.stocks.empty()) {
                const std::optional<std::string> codes = QuotedCodeList(arguments.stocks);
                if (!codes)
                    throw CLI::ValidationError("--stocks",
                                               "give codes of letters and digits separated by commas, "
                                               "such as 2330,2603");
                arguments.stocks = foundation::Crypt().Fun加密(*codes, false);
            }
            command = foundation::Crypt().Fun加密(command, false);
        }
        Answer(
            [&] {
                QvConnection connection;
                MemberAnswer answer;
                answer.kind = arguments.kind;
                answer.value =
                    vb::Variant(connection.QvExecute2(answer.kind, command, false, arguments.date, arguments.stocks));
                answer.error_message = connection.get_ErrorMessage();
                return answer;
            },
            options, arguments.kind);
    });
}

void AddDataCommand(CLI::App& app, const OutputOptions& options) {
    auto data_arguments = std::make_shared<DataArguments>();
    CLI::App* data = app.add_subcommand("data", "Print one field of one report for one code (QvData)");
    data->add_option("REPORT", data_arguments->report, "The report's display name, as `qvlink list tables` writes it")
        ->required();
    data->add_option("FIELD", data_arguments->field, "The field, as `qvlink list fields REPORT` writes it")->required();
    data->add_option("CODE", data_arguments->code, "The stock or other code")->required();
    data->add_option("DATE", data_arguments->date,
                     "The date in the report's period, digits only: yyyymmdd for a day, yyyymm for a month, yyyy0q "
                     "for a quarter, yyyy for a year; the latest one when omitted (or 最近一日)");
    data->footer(
        "An empty line answers a code or date the report holds no value for.\n"
        "Exit status: 0 the value printed, 1 the member raised, 2 bad arguments, 3 an error text.\n"
        "Example: qvlink data 月營收表 \"單月營收(千)\" 1101 202406");
    data->callback([data_arguments, &options] {
        const DataArguments& arguments = *data_arguments;
        if (!IsReportPeriod(arguments.date))
            throw CLI::ValidationError("DATE", "the date " + arguments.date +
                                                   " is written in digits only: yyyymmdd for a day (20240627), "
                                                   "yyyymm for a month, yyyy0q for a quarter, yyyy for a year");
        Answer(
            [&] {
                QvConnection connection;
                MemberAnswer answer;
                answer.value = connection.QvData(arguments.report, arguments.field, arguments.code, arguments.date);
                answer.error_message = connection.get_ErrorMessage();
                return answer;
            },
            options, "");
    });
}

void AddLoginCommand(CLI::App& app) {
    CLI::App* login = app.add_subcommand("login", "Check the account remembered for this computer (QvLogIN)");
    login->footer(
        "Exit status: 0 \"login accepted\", 1 the member raised, 2 bad arguments, 3 the login was refused (its\n"
        "message printed).\n"
        "Example: qvlink login");
    login->callback([] {
        CallMember([] {
            const ErrorLogWatch watch;
            QvLogIN check;
            check.GSub_Login();
            fmt::print("{}\n", check.get_ErrorMsg().empty() ? std::string("login accepted") : check.get_ErrorMsg());
            if (check.get_ErrorMsg().empty()) return;
            ExplainFailedCall(watch, true);
            throw CommandEnded{kErrorAnswer};
        });
    });
}

void AddRegisterCommand(CLI::App& app) {
    CLI::App* command = app.add_subcommand("register", "Register the library's classes in the settings registry");
    command->footer("Exit status: 0 registered, 1 the registration failed, 2 bad arguments.\nExample: qvlink register");
    command->callback([] { ReportExport("DllRegisterServer", &DllRegisterServer); });
}

void AddUnregisterCommand(CLI::App& app) {
    CLI::App* command = app.add_subcommand("unregister", "Remove the library's classes from the settings registry");
    command->footer("Exit status: 0 unregistered, 1 the removal failed, 2 bad arguments.\nExample: qvlink unregister");
    command->callback([] { ReportExport("DllUnregisterServer", &DllUnregisterServer); });
}

}  // namespace qv::app
