// The T-SQL functions, operators and aggregates as a real SQLite connection of the engine runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "platform/system/clock.h"
#include "sqlite_test_support.h"
#include "support/manual_clock.h"

namespace qv::sqlite {
namespace {

using testing::Eval;
using testing::OptionsIn;
using testing::Rows;

struct Case {
    const char* expression;
    const char* expected;
};

class RuntimeFunctions : public ::testing::Test {
protected:
    qv::testing::TempHome home_;
    SqliteConnection connection_{OptionsIn(home_)};

    void Check(std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(Eval(connection_, c.expression), c.expected) << c.expression;
    }
};

TEST_F(RuntimeFunctions, OperatorsFollowTheRunTimeTypesOfTheirOperands) {
    Check({
        {"tsql_arith('+n', 'ab', 'cd')", "abcd"},
        {"tsql_arith('+n', 1, 2)", "3"},
        {"tsql_arith('+n', '1', 2)", "3"},
        {"tsql_arith('+n', 1.5, '2.25')", "3.75"},
        {"tsql_arith('+n', NULL, 'a')", "NULL"},
        {"tsql_arith('+n', 'a', NULL)", "NULL"},
        {"tsql_arith('+n', 'a', 1)",
         "error: Conversion failed when converting the nvarchar value 'a' to data type int."},
        {"tsql_arith('+n', '2024-01-05 00:00:00.000', 1)", "2024-01-06 00:00:00.000"},
        {"tsql_arith('-n', '2024-01-05 12:00:00.000', 0.5)", "2024-01-05 00:00:00.000"},
        {"tsql_arith('-n', 10, 4)", "6"},
        {"tsql_arith('*n', 3, '4')", "12"},
        {"tsql_arith('/n', 7, 2)", "3"},
        {"tsql_arith('/n', -7, 2)", "-3"},
        {"tsql_arith('/n', 7.0, 2)", "3.5"},
        {"tsql_arith('%n', 7, 3)", "1"},
        {"tsql_arith('%n', 7.5, 2)", "1.5"},
        {"tsql_neg(5)", "-5"},
        {"tsql_neg(NULL)", "NULL"},
        {"tsql_arith('*n', 1e300, 1e300)",
         "error: Arithmetic overflow error converting expression to data type float."},
        {"tsql_arith('*n', 9223372036854775807, 2)",
         "error: Arithmetic overflow error converting expression to data type bigint."},
    });
}

TEST_F(RuntimeFunctions, ArithmeticChainRunsLeftToRightAndRaisesWhenAResultLeavesItsType) {
    Check({
        {"tsql_arith('^n', 6, 3)", "5"},
        {"tsql_arith('^n^n^n', 1, 1, 1, 1)", "0"},
        {"tsql_arith('&n|n', 12, 10, 1)", "9"},
        {"tsql_arith('^i', '6', 3)", "5"},
        {"tsql_arith('+i*i', 2, 3, 4)", "20"},
        {"tsql_arith('-i/i%i', 100, 10, 7, 4)", "0"},
        {"tsql_arith('+i', 1, NULL)", "NULL"},
        {"tsql_arith('+i', 2147483647, 1)", "error: Arithmetic overflow error converting expression to data type int."},
        {"tsql_arith('-i', -2147483648, 1)",
         "error: Arithmetic overflow error converting expression to data type int."},
        {"tsql_arith('-i', 0, -2147483648)",
         "error: Arithmetic overflow error converting expression to data type int."},
        {"tsql_arith('/i', -2147483648, -1)",
         "error: Arithmetic overflow error converting expression to data type int."},
        {"tsql_arith('+b', 2147483647, 1)", "2147483648"},
        {"tsql_arith('*b', 9223372036854775807, 2)",
         "error: Arithmetic overflow error converting expression to data type bigint."},
        {"tsql_arith('+i', 1)", "error: tsql_arith: the operators do not match the operands."},
        {"tsql_arith('?i', 1, 2)", "error: tsql_arith: unknown operator."},
    });
}

TEST_F(RuntimeFunctions, DivisionByZeroRaisesTheServerErrorInsteadOfNull) {
    Check({
        {"tsql_arith('/n', 1, 0)", "error: Divide by zero error encountered."},
        {"tsql_arith('/n', 1.0, 0.0)", "error: Divide by zero error encountered."},
        {"tsql_arith('/n', '4', '0')", "error: Divide by zero error encountered."},
        {"tsql_arith('%n', 7, 0)", "error: Divide by zero error encountered."},
        {"tsql_arith('/n', NULL, 0)", "NULL"},
    });
}

TEST_F(RuntimeFunctions, ComparisonConvertsTextAgainstNumbersAndIgnoresCaseAndTrailingBlanks) {
    Check({
        {"tsql_cmp('abc', 'ABC')", "0"},
        {"tsql_cmp('abc  ', 'abc')", "0"},
        {"tsql_cmp(10, '9')", "1"},
        {"tsql_cmp('10', '9')", "-1"},
        {"tsql_cmp(2.5, 3)", "-1"},
        {"tsql_cmp(NULL, 1)", "NULL"},
        {"tsql_cmp('x', 1)", "error: Conversion failed when converting the nvarchar value 'x' to data type int."},
        {"tsql_cmp('2024-01-02 00:00:00.000', '2024-01-01 00:00:00.000')", "1"},
    });
}

TEST_F(RuntimeFunctions, LikeTakesServerPatternsIgnoringCase) {
    Check({
        {"tsql_like('Hello', 'h%')", "1"},
        {"tsql_like('abc', 'a_c')", "1"},
        {"tsql_like('abc', 'a_')", "0"},
        {"tsql_like('abc', '[a-b]bc')", "1"},
        {"tsql_like('cbc', '[^c]bc')", "0"},
        {"tsql_like('台積電', '%積%')", "1"},
        {"tsql_like('50%', '50!%', '!')", "1"},
        {"tsql_like('500', '50!%', '!')", "0"},
        {"tsql_like(NULL, '%')", "NULL"},
    });
}

TEST_F(RuntimeFunctions, LikeComparesTheCharactersThatLeadThePatternFoldedAndInFull) {
    Check({
        {"tsql_like('HELLO world', 'hello%')", "1"},
        {"tsql_like('hello', 'HELLO')", "1"},
        {"tsql_like('hel', 'hello%')", "0"},
        {"tsql_like('', 'a%')", "0"},
        {"tsql_like('help', 'hello%')", "0"},
        {"tsql_like('ÄBC', 'äb%')", "1"},
        {"tsql_like('台積電', '台積_')", "1"},
        {"tsql_like('台積', '台積電%')", "0"},
        {"tsql_like('50%x', '50!%%', '!')", "1"},
        {"tsql_like('50x', '50!%%', '!')", "0"},
        {"tsql_like(123, '12%')", "1"},
        {"tsql_like('PC_temp新高1', 'pc[_]temp%')", "1"},
        {"tsql_like('PCxtemp新高1', 'pc[_]temp%')", "0"},
        {"tsql_like('hello  ', 'hello', NULL, 1)", "1"},
        {"tsql_like('hello  ', 'hello', NULL, 0)", "0"},
    });
}

// A pattern that stays the same over the rows of a statement is read once and kept; each row still gets the
// answer a LIKE of that one text gives, whether its first characters already tell or not.
TEST_F(RuntimeFunctions, LikeOverTheRowsOfAStatementAnswersEachRowAsAlone) {
    EXPECT_EQ(Rows(connection_,
                   "SELECT tsql_like(column1, 'PC01[_]temp%') FROM (VALUES ('sysobjects'), ('PC01_temp2024'), "
                   "(NULL), ('pc01_TEMP新高'), ('PC0'), (''), (1234), ('PC01xtemp'), ('pC01_temp'), ('temp多空評鑑'), "
                   "('PC01_sysgroupmain'))"),
              "0\n1\nNULL\n1\n0\n0\n0\n0\n1\n0\n0");
    EXPECT_EQ(Rows(connection_, "SELECT tsql_like(column1, '12%') FROM (VALUES ('x12'), (123), ('12'), (NULL), (2))"),
              "0\n1\n1\nNULL\n0");
    // One pattern text read with and without an escape character is two patterns.
    const std::string escapes =
        "SELECT tsql_like(column1, '50!%%', '!'), tsql_like(column1, '50!%%') FROM (VALUES ('50%x'), ('50!abc'))";
    EXPECT_EQ(Rows(connection_, escapes), "1 | 0\n0 | 1");
    EXPECT_EQ(Rows(connection_, escapes), "1 | 0\n0 | 1");
    EXPECT_EQ(Rows(connection_, "SELECT tsql_like(column1, 'pc[^_]temp') FROM (VALUES ('PCxtemp'), ('PC_temp'))"),
              "1\n0");
}

TEST_F(RuntimeFunctions, ConversionsStoreValuesByTheTargetType) {
    Check({
        {"tsql_convert(3.9, 'int')", "3"},
        {"tsql_convert(-3.9, 'int')", "-3"},
        {"tsql_convert(' 12 ', 'int')", "12"},
        {"tsql_convert('', 'int')", "0"},
        {"tsql_convert('1.5', 'int')",
         "error: Conversion failed when converting the nvarchar value '1.5' to data type int."},
        {"tsql_convert(3000000000, 'int')", "error: Arithmetic overflow error converting expression to data type int."},
        {"tsql_convert(300, 'tinyint')",
         "error: Arithmetic overflow error converting expression to data type tinyint."},
        {"tsql_convert(0.1, 'real')", "0.100000001490116"},
        {"tsql_convert('abc', 'float')", "error: Error converting data type nvarchar to float."},
        {"tsql_convert(tsql_convert(2.345, 'decimal(10,2)'), 'varchar(20)')", "2.35"},
        {"tsql_convert(12345.6, 'decimal(5,2)')",
         "error: Arithmetic overflow error converting float to data type numeric."},
        {"tsql_convert(tsql_convert(2.5, 'decimal(18,0)'), 'varchar(20)')", "3"},
        {"tsql_convert(tsql_convert(1.23456, 'money'), 'varchar(20)', 2)", "1.2346"},
        {"typeof(tsql_convert(1.5, 'decimal(10,2)'))", "blob"},
        {"tsql_convert(5, 'bit')", "1"},
        {"tsql_convert('false', 'bit')", "0"},
        {"tsql_convert('abcdef', 'nvarchar(3)')", "abc"},
        {"tsql_convert('台灣股市', 'nvarchar(2)')", "台灣"},
        {"tsql_convert('ab', 'char(5)') || '|'", "ab   |"},
        {"tsql_convert(NULL, 'int')", "NULL"},
        {"tsql_convert(1, 'geometry')", "error: Type geometry is not a defined system type."},
    });
}

TEST_F(RuntimeFunctions, ConversionsTakeEachRowsOwnTypeWhereTheTypeChangesFromRowToRow) {
    // A type text that changes from row to row in the same place of the same statement, run twice: each row
    // converts by its own type, never by the one read for the row before.
    const std::string rows =
        "SELECT tsql_convert(tsql_convert(column1, column2), 'varchar(20)'), "
        "tsql_convert(tsql_convert(column1, 'decimal(10,1)', NULL, column2), 'varchar(20)') FROM (VALUES ('2.25', "
        "'decimal(10,2)'), (2.25, 'float'), ('7', 'int'), ('2.25', 'nvarchar(2)'), (2.25, 'money'))";
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(Rows(connection_, rows), "2.25 | 2.3\n2.25 | 2.3\n7 | 7.0\n2. | 2.3\n2.25 | 2.3");
    EXPECT_EQ(Rows(connection_, "SELECT tsql_convert(1.5, column1) FROM (VALUES ('int'), ('geometry'))"),
              "error: Type geometry is not a defined system type.");
}

TEST_F(RuntimeFunctions, SpreadsAndAveragesReadStoredExactValuesAndFloatsAlike) {
    const std::string values = "(VALUES (tsql_convert(2.5, 'decimal(10,2)')), (4.5), (tsql_convert(6, 'money')))";
    EXPECT_EQ(Rows(connection_, "SELECT tsql_avg(column1), tsql_stdev(column1), tsql_varp(column1) FROM " + values),
              "4.33333333333333 | 1.75594229214212 | 2.05555555555556");
    EXPECT_EQ(Rows(connection_, "SELECT tsql_stdev(column1) FROM (VALUES (1.0), (x'ff80'))"),
              "error: Operand data type nvarchar is invalid for stdev operator.");
}

TEST_F(RuntimeFunctions, FloatsBecomeTextWithAtMostSixSignificantDigits) {
    Check({
        {"tsql_convert(100.0, 'nvarchar(30)')", "100"},
        {"tsql_convert(3.14159265, 'nvarchar')", "3.14159"},
        {"tsql_convert(1234567.0, 'varchar(20)')", "1.23457e+006"},
        {"tsql_convert(0.0001, 'varchar(20)')", "0.0001"},
        {"tsql_convert(0.00001, 'varchar(20)')", "1e-005"},
        {"tsql_convert(-2.5, 'varchar(20)')", "-2.5"},
        {"tsql_convert(42, 'nvarchar(10)')", "42"},
    });
}

TEST_F(RuntimeFunctions, ValuesOfAKnownTypeBecomeTextAsTheServerWritesThatType) {
    Check({
        {"tsql_convert(1234.5, 'varchar(20)', NULL, 'money')", "1234.50"},
        {"tsql_convert(1234567.125, 'varchar(20)', 1, 'money')", "1,234,567.13"},
        {"tsql_convert(-1234.5, 'varchar(20)', 1, 'money')", "-1,234.50"},
        {"tsql_convert(3, 'varchar(20)', 2, 'money')", "3.0000"},
        {"tsql_convert(2.5, 'nvarchar(20)', NULL, 'decimal(10,3)')", "2.500"},
        {"tsql_convert(7, 'nvarchar(20)', NULL, 'decimal(18,0)')", "7"},
        {"tsql_convert('2024-01-05 13:04:05.000', 'nvarchar(30)', NULL, 'datetime')", "Jan  5 2024  1:04PM"},
        {"tsql_convert('2024-01-05 13:04:05.000', 'nvarchar(30)', 112, 'datetime')", "20240105"},
        {"tsql_convert(0.1, 'nvarchar(30)', NULL, 'float')", "0.1"},
        {"tsql_convert(NULL, 'nvarchar(30)', NULL, 'money')", "NULL"},
    });
}

TEST_F(RuntimeFunctions, DatetimeTextIsReadAndWrittenInTheServerStyles) {
    Check({
        {"tsql_convert('20240105', 'datetime')", "2024-01-05 00:00:00.000"},
        {"tsql_convert('2024/1/5 13:04', 'datetime')", "2024-01-05 13:04:00.000"},
        {"tsql_convert('01/05/2024 1:04:05 PM', 'datetime')", "2024-01-05 13:04:05.000"},
        {"tsql_convert('2024-01-05T13:04:05.123', 'datetime')", "2024-01-05 13:04:05.123"},
        {"tsql_convert('Jan  5 2024 12:00AM', 'datetime')", "2024-01-05 00:00:00.000"},
        {"tsql_convert('2024-02-30', 'datetime')",
         "error: The conversion of a nvarchar data type to a datetime data type resulted in an out-of-range value."},
        {"tsql_convert('2024-02-30', 'datetime', NULL, 'varchar(10)')",
         "error: The conversion of a varchar data type to a datetime data type resulted in an out-of-range value."},
        {"tsql_convert('2024-01-05 12:00', 'int', NULL, 'datetime')", "45295"},
        {"tsql_convert('2024-01-05 06:00', 'float', NULL, 'datetime')", "45294.25"},
        {"tsql_convert('', 'datetime')", "1900-01-01 00:00:00.000"},
        {"tsql_convert('2024-01-05 23:59:59.999', 'datetime')", "2024-01-06 00:00:00.000"},
        {"tsql_convert('05/01/24', 'datetime', 3)", "2024-01-05 00:00:00.000"},
        {"tsql_convert('nope', 'datetime')",
         "error: Conversion failed when converting date and/or time from character string."},
        {"tsql_convert(0, 'datetime')", "1900-01-01 00:00:00.000"},
        {"tsql_convert(-53690, 'datetime')", "1753-01-01 00:00:00.000"},
        {"tsql_convert(1e300, 'datetime')",
         "error: Arithmetic overflow error converting expression to data type datetime."},
        {"tsql_convert('2024-01-05 13:04:35.000', 'smalldatetime')", "2024-01-05 13:05:00.000"},
        {"tsql_convert('2024-01-05 13:04:05.123', 'char(19)', 120)", "2024-01-05 13:04:05"},
        {"tsql_convert('2024-01-05 13:04:05.123', 'nvarchar(8)', 112)", "20240105"},
        {"tsql_convert('2024-01-05 13:04:05.123', 'nvarchar(10)', 111)", "2024/01/05"},
        {"tsql_convert('2024-01-05 13:04:05.123', 'nvarchar(10)', 23)", "2024-01-05"},
        {"tsql_convert('2024-01-05 13:04:05.123', 'nvarchar(30)', 121)", "2024-01-05 13:04:05.123"},
        {"tsql_convert('2024-01-05 13:04:05.123', 'nvarchar(30)', 108)", "13:04:05"},
        {"tsql_convert('2024-01-05 13:04:05.123', 'nvarchar(30)', 101)", "01/05/2024"},
        {"tsql_convert('2024-01-05 13:04:05.123', 'nvarchar(30)', 0)", "Jan  5 2024  1:04PM"},
        {"tsql_convert('2024-01-05 13:04:05.123', 'nvarchar(30)', 999)",
         "error: 999 is not a valid style number when converting from datetime to a character string."},
    });
}

TEST_F(RuntimeFunctions, TextFunctionsCountCharactersNotBytes) {
    Check({
        {"tsql_left('台灣股市', 2)", "台灣"},
        {"tsql_left('abc', -1)", "error: Invalid length parameter passed to the left function."},
        {"tsql_right('abcdef', 2)", "ef"},
        {"tsql_right('ab', 5)", "ab"},
        {"tsql_substring('abcdef', 2, 3)", "bcd"},
        {"tsql_substring('abcdef', 0, 3)", "ab"},
        {"tsql_substring('abcdef', 3, 9223372036854775807)", "cdef"},
        {"tsql_substring('台灣股市', 3, 9)", "股市"},
        {"tsql_len('ab  ')", "2"},
        {"tsql_len('  ab')", "4"},
        {"tsql_len('台灣')", "2"},
        {"tsql_len(12345)", "5"},
        {"tsql_len(NULL)", "NULL"},
        {"tsql_datalength('ab')", "4"},
        {"tsql_ltrim('  a ') || '|'", "a |"},
        {"tsql_rtrim(' a  ') || '|'", " a|"},
        {"tsql_str(3.14159, 6, 2)", "  3.14"},
        {"tsql_str(123)", "       123"},
        {"tsql_str(2.5)", "         3"},
        {"tsql_str(123456, 3)", "***"},
        {"tsql_charindex('B', 'abcb')", "2"},
        {"tsql_charindex('b', 'abcb', 3)", "4"},
        {"tsql_charindex('x', 'abc')", "0"},
        {"tsql_charindex('股', '台灣股市')", "3"},
        {"tsql_replace('aXbx', 'x', '-')", "a-b-"},
        {"tsql_replace('abc', '', '-')", "abc"},
        {"tsql_upper('abc台')", "ABC台"},
        {"tsql_lower('ÄBC')", "äbc"},
        {"tsql_space(3) || '|'", "   |"},
        {"tsql_replicate('ab', 3)", "ababab"},
        {"tsql_reverse('台灣')", "灣台"},
        {"tsql_isnumeric('12.5')", "1"},
        {"tsql_isnumeric('abc')", "0"},
        {"tsql_isnumeric(NULL)", "0"},
        {"tsql_isdate('2024-02-30')", "0"},
        {"tsql_isdate('20240229')", "1"},
        {"tsql_isnull(NULL, 'x')", "x"},
        {"tsql_isnull('a', 'x')", "a"},
    });
}

TEST_F(RuntimeFunctions, RoundingIsHalfAwayFromZeroAndTruncatesOnRequest) {
    Check({
        {"tsql_round(2.5, 0)", "3"},
        {"tsql_round(-2.5, 0)", "-3"},
        {"tsql_round(2.675, 2)", "2.68"},
        {"tsql_round(2.679, 2, 1)", "2.67"},
        {"tsql_round(-2.679, 2, 1)", "-2.67"},
        {"tsql_round(1250, -2)", "1300"},
        {"tsql_round(1249, -2)", "1200"},
        {"tsql_round(-1250, -2)", "-1300"},
        {"tsql_round(1299, -2, 1)", "1200"},
        {"tsql_round(NULL, 2)", "NULL"},
        {"tsql_round(2.5, 400)", "2.5"},
        {"tsql_round(2.5, -400)", "0"},
    });
}

TEST_F(RuntimeFunctions, MathFunctionsKeepIntegersWhereTheServerDoes) {
    Check({
        {"tsql_abs(-3)", "3"},
        {"tsql_abs(-2.5)", "2.5"},
        {"tsql_sqrt(16)", "4"},
        {"tsql_sqrt(-1)", "error: An invalid floating point operation occurred."},
        {"tsql_square(3)", "9"},
        {"tsql_power(2, 10)", "1024"},
        {"tsql_power(2, -1)", "0"},
        {"tsql_power(2.0, -1)", "0.5"},
        {"tsql_power(10, 30)", "error: Arithmetic overflow error converting expression to data type bigint."},
        {"tsql_floor(-1.5)", "-2"},
        {"tsql_floor(7)", "7"},
        {"tsql_ceiling(1.2)", "2"},
        {"tsql_sign(-7)", "-1"},
        {"tsql_sign(0.0)", "0"},
        {"tsql_log(0)", "error: An invalid floating point operation occurred."},
        {"tsql_log10(1000)", "3"},
    });
}

TEST_F(RuntimeFunctions, DateFunctionsCountBoundariesAndSundayWeeks) {
    Check({
        {"tsql_dateadd('month', 1, '2024-01-31')", "2024-02-29 00:00:00.000"},
        {"tsql_dateadd('yy', -1, '2024-02-29')", "2023-02-28 00:00:00.000"},
        {"tsql_dateadd('q', 1, '2024-01-15')", "2024-04-15 00:00:00.000"},
        {"tsql_dateadd('d', -1, '20240301')", "2024-02-29 00:00:00.000"},
        {"tsql_dateadd('ww', 2, '2024-01-01')", "2024-01-15 00:00:00.000"},
        {"tsql_dateadd('hh', 25, '2024-01-01')", "2024-01-02 01:00:00.000"},
        {"tsql_dateadd('mi', -1, '2024-01-01')", "2023-12-31 23:59:00.000"},
        {"tsql_dateadd('fortnight', 1, '2024-01-01')", "error: 'fortnight' is not a recognized dateadd option."},
        {"tsql_dateadd('year', -300, '2024-01-01')",
         "error: Adding a value to a 'datetime' column caused an overflow."},
        // the number is an int: past it the conversion overflows before the date is moved
        {"tsql_dateadd('ms', 9000000000000000000, '2024-01-01')",
         "error: Arithmetic overflow error converting expression to data type int."},
        {"tsql_dateadd('ms', 2147483647, '2024-01-01')", "2024-01-25 20:31:23.647"},
        {"tsql_dateadd('hh', 80000000, '2024-01-01')",
         "error: Adding a value to a 'datetime' column caused an overflow."},
        {"tsql_dateadd('hh', 24 * 365, '2024-01-01')", "2024-12-31 00:00:00.000"},
        {"tsql_dateadd('d', 1, 1e300)",
         "error: Arithmetic overflow error converting expression to data type datetime."},
        {"tsql_arith('+n', '2024-01-01 00:00:00.000', 1e300)",
         "error: Arithmetic overflow error converting expression to data type datetime."},
        {"tsql_datediff('day', '2024-01-01', '2024-03-01')", "60"},
        {"tsql_datediff('month', '2024-01-31', '2024-02-01')", "1"},
        {"tsql_datediff('year', '2023-12-31', '2024-01-01')", "1"},
        {"tsql_datediff('week', '2024-01-06', '2024-01-07')", "1"},
        {"tsql_datediff('week', '2024-01-07', '2024-01-13')", "0"},
        {"tsql_datediff('hour', '2024-01-01 10:59', '2024-01-01 11:00')", "1"},
        {"tsql_datediff('day', '2024-01-02', '2024-01-01')", "-1"},
        {"tsql_datepart('q', '2024-05-01')", "2"},
        {"tsql_datepart('dy', '2024-03-01')", "61"},
        {"tsql_datepart('dw', '2024-01-07')", "1"},
        {"tsql_datepart('ww', '2024-01-06')", "1"},
        {"tsql_datepart('ww', '2024-01-07')", "2"},
        {"tsql_datepart('ww', '2023-12-31')", "53"},
        {"tsql_datename('week', '2024-01-07')", "2"},
        {"tsql_datename('month', '2024-01-07')", "January"},
        {"tsql_datename('dw', '2024-01-07')", "Sunday"},
        {"tsql_year('2024-05-06')", "2024"},
        {"tsql_month('2024-05-06')", "5"},
        {"tsql_day('2024-05-06')", "6"},
        {"tsql_year('not a date')", "error: Conversion failed when converting date and/or time from character string."},
        {"tsql_day(NULL)", "NULL"},
    });
}

class FixedClock final : public platform::Clock {
public:
    platform::LocalTime Now() const override { return {2024, 3, 5, 9, 8, 7, 6}; }
    std::uint32_t TickCount() const override { return 0; }
};

TEST_F(RuntimeFunctions, GetDateReadsTheThreadClock) {
    platform::SetClock(std::make_shared<FixedClock>());
    const std::string now = Eval(connection_, "tsql_getdate()");
    const std::string styled = Eval(connection_, "tsql_convert(tsql_getdate(), 'char(19)', 120)");
    platform::SetClock(nullptr);
    EXPECT_EQ(now, "2024-03-05 09:08:07.007");  // on the datetime's 1/300-second ticks
    EXPECT_EQ(styled, "2024-03-05 09:08:07");
}

// Sets the process's time zone for the life of the object, and puts back the one before.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* before = std::getenv("TZ")) before_ = before;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (before_) {
            setenv("TZ", before_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> before_;
};

// The clock's local time in UTC by the zone's rule for that day: Taipei is 8 hours ahead, New York 5 hours
// behind in winter and 4 in summer.
TEST_F(RuntimeFunctions, GetUtcDateReadsTheThreadClockInUniversalTime) {
    struct Case {
        const char* zone;
        platform::LocalTime local;
        const char* universal;
    };
    const Case cases[] = {
        {"CST-8", {2024, 3, 5, 9, 8, 7, 6}, "2024-03-05 01:08:07.007"},
        {"CST-8", {2024, 1, 1, 3, 0, 0, 0}, "2023-12-31 19:00:00.000"},
        {"UTC0", {2024, 3, 5, 9, 8, 7, 6}, "2024-03-05 09:08:07.007"},
        {"EST5EDT,M3.2.0,M11.1.0", {2024, 3, 5, 9, 8, 7, 6}, "2024-03-05 14:08:07.007"},
        {"EST5EDT,M3.2.0,M11.1.0", {2024, 7, 1, 23, 30, 0, 0}, "2024-07-02 03:30:00.000"},
    };
    for (const Case& c : cases) {
        const ScopedTimeZone zone(c.zone);
        const qv::testing::ScopedClock clock(c.local);
        EXPECT_EQ(Eval(connection_, "tsql_getutcdate()"), c.universal) << c.zone;
    }
}

TEST_F(RuntimeFunctions, AggregatesAverageIntegersAsIntegersAndSpreadBySample) {
    const std::string numbers = "(VALUES (2), (4), (4), (4), (5), (5), (7), (9))";
    EXPECT_EQ(Rows(connection_, "SELECT tsql_avg(column1) FROM (VALUES (1), (2))"), "1");
    EXPECT_EQ(Rows(connection_, "SELECT tsql_avg(column1) FROM (VALUES (1), (2.0))"), "1.5");
    EXPECT_EQ(Rows(connection_, "SELECT tsql_avg(column1) FROM (VALUES (-1), (-2))"), "-1");
    EXPECT_EQ(Rows(connection_, "SELECT tsql_avg(column1) FROM (VALUES (NULL), (4), (NULL))"), "4");
    EXPECT_EQ(Rows(connection_, "SELECT tsql_avg(column1) FROM (VALUES (NULL))"), "NULL");
    EXPECT_EQ(Rows(connection_,
                   "SELECT tsql_stdev(column1), tsql_stdevp(column1), tsql_var(column1), "
                   "tsql_varp(column1) FROM " +
                       numbers),
              "2.1380899352994 | 2 | 4.57142857142857 | 4");
    EXPECT_EQ(Rows(connection_,
                   "SELECT tsql_stdev(column1), tsql_var(column1), tsql_stdevp(column1) "
                   "FROM (VALUES (3))"),
              "NULL | NULL | 0");
    EXPECT_EQ(Rows(connection_, "SELECT tsql_avg(column1) FROM (VALUES ('a'))"),
              "error: Operand data type nvarchar is invalid for avg operator.");
}

TEST_F(RuntimeFunctions, CollationOrdersChineseByStrokesAndIgnoresCase) {
    Check({
        {"'abc' = 'ABC' COLLATE tsql_ci", "1"},
        {"'a' < 'B' COLLATE tsql_ci", "1"},
        {"'abc' = 'abc   ' COLLATE tsql_ci", "1"},
        {"'é' = 'e' COLLATE tsql_ci", "0"},
    });
    // 一 has one stroke, 十 two, 三 three, 王 four, 台 five, 國 eleven.
    EXPECT_EQ(Rows(connection_,
                   "SELECT column1 FROM (VALUES ('國'), ('王'), ('三'), ('一'), ('台'), ('十')) "
                   "ORDER BY column1 COLLATE tsql_ci"),
              "一\n十\n三\n王\n台\n國");
}

}  // namespace
}  // namespace qv::sqlite
