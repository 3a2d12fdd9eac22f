// Errors in a batch: TRY … CATCH, RAISERROR and THROW. A caught error's number, message, severity and
// state stay among the batch's values while its CATCH block runs, for ERROR_NUMBER() and the others.
// One call runs on the caller's thread; the Session must not be shared during the call.
#include <array>
#include <cstdio>

#include <fmt/format.h>

#include "platform/tsql/errors.h"
#include "platform/tsql/statement_runner.h"
#include "platform/vb/conversions.h"

namespace qv::tsql {
namespace {

// The values ERROR_NUMBER(), ERROR_MESSAGE(), ERROR_SEVERITY(), ERROR_STATE() and ERROR_LINE() read, under their
// own names.
constexpr std::array<std::string_view, 5> kCaughtNames = {"ERROR_NUMBER()", "ERROR_MESSAGE()", "ERROR_SEVERITY()",
                                                          "ERROR_STATE()", "ERROR_LINE()"};

// RAISERROR's message with its placeholders (%d, %i, %u, %s, %x, %X, %o, with flags, width and precision,
// where * takes them from the arguments) filled from `arguments` in order; %% is a percent sign.
std::string FormatMessage(const std::string& pattern, const std::vector<vb::Variant>& arguments) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < pattern.size() && std::string_view("-+ #0123456789.*").find(pattern[j]) != std::string_view::npos)
            ++j;
        if (j < pattern.size() && (pattern[j] == 'l' || pattern[j] == 'h') && j + 1 < pattern.size() &&
            std::string_view("diuxXo").find(pattern[j + 1]) != std::string_view::npos)
            ++j;  // the I64 and h size marks change nothing here
        if (j >= pattern.size() || std::string_view("diuxXos").find(pattern[j]) == std::string_view::npos) {
            out += pattern[i];
            continue;
        }
        const char type = pattern[j];
        std::string flags_width_precision;
        // An asterisk takes its width or precision from the next argument, before the value itself.
        for (const char c : pattern.substr(i + 1, j - i - 1)) {
            if (c != '*') {
                flags_width_precision += c;
            } else if (next < arguments.size() && !arguments[next].IsNull()) {
                flags_width_precision += std::to_string(static_cast<long long>(vb::CDbl(arguments[next++])));
            } else {
                ++next;
            }
        }
        i = j;
        if (next >= arguments.size()) {
            out += "(null)";
            continue;
        }
        const vb::Variant& value = arguments[next++];
        if (value.IsNull()) {
            out += "(null)";
            continue;
        }
        char buffer[512];
        if (type == 's') {
            const std::string text = vb::CStr(value);
            std::snprintf(buffer, sizeof buffer, ("%" + flags_width_precision + "s").c_str(), text.c_str());
        } else {
            const long long n = static_cast<long long>(vb::CDbl(value));
            std::snprintf(buffer, sizeof buffer, ("%" + flags_width_precision + "ll" + type).c_str(), n);
        }
        out += buffer;
    }
    return out;
}

}  // namespace

void StatementRunner::RunNode(const TryStmt& s) {
    try {
        RunList(s.body);
        return;
    } catch (const ado::ProviderError& error) {
        // A name that does not resolve (an object or a column) is not caught at the level where it is used: the
        // server finds it as it compiles the statement, and the batch ends with it.
        if (!dynamic_cast<const NumberedError*>(&error) && IsNameResolutionError(ErrorNumberOf(error.what()))) throw;
        // Under SET XACT_ABORT ON the error dooms the open transaction: the CATCH block can only roll it back.
        if (session_.options.xact_abort && session_.InTransaction()) session_.uncommittable = true;
        // The CATCH block below handles it: its values replace those of any CATCH block around this one.
        std::array<std::optional<Variable>, kCaughtNames.size()> outer;
        for (std::size_t i = 0; i < kCaughtNames.size(); ++i) {
            auto found = variables_.find(std::string(kCaughtNames[i]));
            if (found != variables_.end()) outer[i] = found->second;
        }
        const auto* numbered = dynamic_cast<const NumberedError*>(&error);
        const std::string message = error.what();
        const int number = numbered ? numbered->number : ErrorNumberOf(message);
        variables_[std::string(kCaughtNames[0])] = Variable{SqlType{TypeKind::Int}, vb::Variant(std::int32_t(number))};
        variables_[std::string(kCaughtNames[1])] = Variable{SqlType{TypeKind::NVarChar, 4000}, vb::Variant(message)};
        variables_[std::string(kCaughtNames[2])] = Variable{
            SqlType{TypeKind::Int}, vb::Variant(std::int32_t(numbered ? numbered->severity : SeverityOf(number)))};
        variables_[std::string(kCaughtNames[3])] =
            Variable{SqlType{TypeKind::Int}, vb::Variant(std::int32_t(numbered ? numbered->state : 1))};
        variables_[std::string(kCaughtNames[4])] =
            Variable{SqlType{TypeKind::Int}, vb::Variant(std::int32_t(failed_line_.value_or(0)))};
        failed_line_.reset();
        error_before_ = number;
        auto restore = [&] {
            for (std::size_t i = 0; i < kCaughtNames.size(); ++i) {
                if (outer[i]) {
                    variables_[std::string(kCaughtNames[i])] = *outer[i];
                } else {
                    variables_.erase(std::string(kCaughtNames[i]));
                }
            }
        };
        try {
            RunList(s.handler);
        } catch (...) {
            restore();
            throw;
        }
        restore();
    }
}

void StatementRunner::RunNode(const RaiseStmt& s) {
    if (s.message->kind == ExprKind::Integer)
        RefuseUnsupported("RAISERROR with a message number (the embedded database has no sys.messages)");
    const vb::Variant pattern = Evaluate(*s.message, SqlType{TypeKind::NVarChar, 2047});
    const vb::Variant severity = Evaluate(*s.severity, SqlType{TypeKind::Int});
    const vb::Variant state = Evaluate(*s.state, SqlType{TypeKind::Int});
    std::vector<vb::Variant> arguments;
    for (const ExprPtr& a : s.arguments) arguments.push_back(Evaluate(*a, SqlType{TypeKind::NVarChar, 4000}));
    const std::string message = FormatMessage(pattern.IsNull() ? std::string() : vb::CStr(pattern), arguments);
    SetRowCount(0);  // RAISERROR leaves no count of rows, after its arguments read the last one
    const int level = severity.IsNull() ? 16 : static_cast<int>(vb::CDbl(severity));
    // Severity 10 or lower is a message for the client, not an error.
    if (level <= 10) return;
    throw NumberedError(message, 50000, level, state.IsNull() ? 1 : static_cast<int>(vb::CDbl(state)));
}

void StatementRunner::RunNode(const ThrowStmt& s) {
    if (!s.number) {
        auto number = variables_.find(std::string(kCaughtNames[0]));
        if (number == variables_.end()) Refuse("THROW without parameters should be executed inside a CATCH block.");
        throw NumberedError(vb::CStr(variables_[std::string(kCaughtNames[1])].value),
                            static_cast<int>(vb::CDbl(number->second.value)),
                            static_cast<int>(vb::CDbl(variables_[std::string(kCaughtNames[2])].value)),
                            static_cast<int>(vb::CDbl(variables_[std::string(kCaughtNames[3])].value)));
    }
    const vb::Variant number = Evaluate(*s.number, SqlType{TypeKind::Int});
    const vb::Variant message = Evaluate(*s.message, SqlType{TypeKind::NVarChar, 2048});
    const vb::Variant state = Evaluate(*s.state, SqlType{TypeKind::TinyInt});
    const double n = number.IsNull() ? 0 : vb::CDbl(number);
    if (n < 50000)
        Refuse(
            fmt::format("Error number {} in the THROW statement is outside the valid range. Specify an error "
                        "number in the valid range of 50000 to 2147483647.",
                        static_cast<long long>(n)));
    throw NumberedError(message.IsNull() ? std::string() : vb::CStr(message), static_cast<int>(n), 16,
                        state.IsNull() ? 1 : static_cast<int>(vb::CDbl(state)));
}

}  // namespace qv::tsql
