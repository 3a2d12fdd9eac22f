// Every registered T-SQL function takes any combination of odd inputs without crashing: it answers
// a value or a statement error, never undefined behaviour (run under the sanitizers too).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tsql/runtime_names.h"
#include "sqlite_test_support.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

using testing::OptionsIn;
using testing::Rows;

TEST(FunctionInputs, EveryFunctionAnswersOddArgumentsWithAValueOrAnError) {
    qv::testing::TempHome home;
    SqliteConnection connection(OptionsIn(home));
    const std::vector<std::string> values = {"NULL",
                                             "0",
                                             "-1",
                                             "9223372036854775807",
                                             "-9223372036854775808",
                                             "2147483648",
                                             "0.5",
                                             "-1e308",
                                             "1e308",
                                             "''",
                                             "' '",
                                             "'abc'",
                                             "'台灣'",
                                             "'2024-01-05 00:00:00.000'",
                                             "'yy'",
                                             "'[^'",
                                             "x'ff80'",
                                             "'%_['"};
    struct Function {
        std::string head;  // the call up to its first varying argument
        int args;
    };
    std::vector<Function> functions;
    for (char op : std::string_view("+-*/%&|^"))
        for (char fit : std::string_view("ibn"))
            functions.push_back({std::string(names::kArithmetic) + "('" + op + fit + "', ", 2});
    const struct {
        std::string_view name;
        int args;
    } named[] = {
        {names::kNegate, 1},     {names::kCompare, 2},
        {names::kLike, 2},       {names::kFitInt, 1},
        {names::kLike, 3},       {names::kConvert, 2},
        {names::kConvert, 3},    {names::kIsNull, 2},
        {names::kLeft, 2},       {names::kRight, 2},
        {names::kSubstring, 3},  {names::kLen, 1},
        {names::kDataLength, 1}, {names::kLtrim, 1},
        {names::kRtrim, 1},      {names::kStr, 1},
        {names::kStr, 3},        {names::kCharIndex, 3},
        {names::kReplace, 3},    {names::kUpper, 1},
        {names::kLower, 1},      {names::kSpace, 1},
        {names::kReplicate, 2},  {names::kReverse, 1},
        {names::kIsNumeric, 1},  {names::kIsDate, 1},
        {names::kRound, 3},      {names::kAbs, 1},
        {names::kSqrt, 1},       {names::kSquare, 1},
        {names::kPower, 2},      {names::kFloor, 1},
        {names::kCeiling, 1},    {names::kSign, 1},
        {names::kLog, 1},        {names::kLog10, 1},
        {names::kExp, 1},        {names::kDateAdd, 3},
        {names::kDateDiff, 3},   {names::kDatePart, 2},
        {names::kDateName, 2},   {names::kYear, 1},
        {names::kMonth, 1},      {names::kDay, 1},
        {names::kObjectId, 1},   {names::kObjectProperty, 2},
        {names::kLog, 2},        {names::kSin, 1},
        {names::kCos, 1},        {names::kTan, 1},
        {names::kCot, 1},        {names::kAsin, 1},
        {names::kAcos, 1},       {names::kAtan, 1},
        {names::kAtn2, 2},       {names::kPi, 0},
    };
    for (const auto& f : named) functions.push_back({std::string(f.name) + "(", f.args});
    int answered = 0;
    for (const auto& f : functions) {
        std::vector<std::size_t> pick(static_cast<std::size_t>(f.args), 0);
        for (;;) {
            std::string call = f.head;
            for (std::size_t i = 0; i < pick.size(); ++i) call += (i ? ", " : "") + values[pick[i]];
            call += ")";
            const std::string result = Rows(connection, "SELECT " + call);
            ASSERT_EQ(result.find("not a recognized built-in function"), std::string::npos) << call;
            ASSERT_EQ(result.find("logic error"), std::string::npos) << call;
            ++answered;
            std::size_t k = 0;  // next combination
            while (k < pick.size() && ++pick[k] == values.size()) pick[k++] = 0;
            if (k == pick.size()) break;
        }
    }
    EXPECT_GT(answered, 0);
    // The aggregates too, over a column of the same values.
    std::string column = "SELECT " + values[0] + " AS v";
    for (std::size_t i = 1; i < values.size(); ++i) column += " UNION ALL SELECT " + values[i];
    for (auto aggregate : {names::kAvg, names::kAvgInt, names::kSumInt, names::kSumBigInt, names::kStdev,
                           names::kStdevP, names::kVar, names::kVarP}) {
        const std::string_view word = aggregate == names::kAvg || aggregate == names::kAvgInt         ? "avg"
                                      : aggregate == names::kSumInt || aggregate == names::kSumBigInt ? "sum"
                                                                                                      : "stdev";
        const std::string result = Rows(connection, "SELECT " + std::string(aggregate) + "(v) FROM (" + column + ")");
        // The integers come first; the int sums stop at them.
        if (aggregate == names::kAvgInt || aggregate == names::kSumInt)
            EXPECT_EQ(result, "error: Arithmetic overflow error converting expression to data type int.") << aggregate;
        else
            EXPECT_EQ(result, "error: Operand data type nvarchar is invalid for " + std::string(word) + " operator.")
                << aggregate;
    }
}

}  // namespace
}  // namespace qv::sqlite
