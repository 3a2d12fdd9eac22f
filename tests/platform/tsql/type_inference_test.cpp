// Result column types inferred from the statement, right even when no row comes back.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace qv::tsql {
namespace {

struct TypeCase {
    const char* expression;
    int type;
    long size;
};

TEST(TsqlTypeInference, TypesEveryKindOfResultColumn) {
    testing::Engine db;
    db.Run(
        "CREATE TABLE T (n nvarchar(10) NULL, v varchar(6) NULL, c char(4) NULL, i int NULL, s smallint NULL, "
        "b bigint NULL, r real NULL, f float NULL, m money NULL, d decimal(12,3) NULL, t datetime NULL, "
        "x ntext NULL, k bit NULL, y tinyint NULL, bn binary(8) NULL, vb varbinary(16) NULL, "
        "vm varbinary(max) NULL, im image NULL)");
    const TypeCase cases[] = {
        {"n", ado::adVarWChar, 10},
        {"v", ado::adVarChar, 6},
        {"c", ado::adChar, 4},
        {"x", ado::adLongVarWChar, 1073741823},
        {"k", ado::adBoolean, 2},
        {"y", ado::adUnsignedTinyInt, 1},
        {"bn", ado::adBinary, 8},
        {"vb", ado::adVarBinary, 16},
        {"vm", ado::adLongVarBinary, 2147483647},
        {"im", ado::adLongVarBinary, 2147483647},
        {"0x0102ff", ado::adVarBinary, 3},
        {"'abc'", ado::adVarChar, 3},
        {"N'中文字'", ado::adVarWChar, 3},
        {"1", ado::adInteger, 4},
        {"3000000000", ado::adNumeric, 19},
        {"1.5", ado::adNumeric, 19},
        {"1e3", ado::adDouble, 8},
        {"NULL", ado::adInteger, 4},
        {"i + s", ado::adInteger, 4},
        {"i + r", ado::adSingle, 4},
        {"i * f", ado::adDouble, 8},
        {"m * i", ado::adCurrency, 8},
        {"i / 2", ado::adInteger, 4},
        {"n + v", ado::adVarWChar, 16},
        {"n + CAST(i AS nvarchar(5))", ado::adVarWChar, 15},
        {"CAST(i AS varchar(5))", ado::adVarChar, 5},
        {"CAST(f AS nvarchar)", ado::adVarWChar, 30},
        {"CONVERT(char(19), t, 120)", ado::adChar, 19},
        {"CAST(i AS real)", ado::adSingle, 4},
        {"CAST(r AS decimal(10, 2))", ado::adNumeric, 19},
        {"LEFT(n, 2)", ado::adVarWChar, 10},
        {"SUBSTRING(v, 1, 2)", ado::adVarChar, 6},
        {"UPPER(n)", ado::adVarWChar, 10},
        {"LEN(n)", ado::adInteger, 4},
        {"CHARINDEX('a', n)", ado::adInteger, 4},
        {"ISNULL(i, 0)", ado::adInteger, 4},
        {"ISNULL(NULL, f)", ado::adDouble, 8},
        {"COALESCE(i, f)", ado::adDouble, 8},
        {"ROUND(d, 1)", ado::adNumeric, 19},
        {"ABS(s)", ado::adSmallInt, 2},
        {"SQRT(i)", ado::adDouble, 8},
        {"GETDATE()", ado::adDBTimeStamp, 16},
        {"DATEADD(dd, 1, t)", ado::adDBTimeStamp, 16},
        {"DATEDIFF(dd, t, GETDATE())", ado::adInteger, 4},
        {"YEAR(t)", ado::adInteger, 4},
        {"DATENAME(week, t)", ado::adVarWChar, 128},
        {"CASE WHEN i > 0 THEN i ELSE f END", ado::adDouble, 8},
        {"CASE WHEN i > 0 THEN 'a' ELSE N'bcd' END", ado::adVarWChar, 3},
        {"CASE i WHEN 1 THEN NULL ELSE m END", ado::adCurrency, 8},
        {"(SELECT MAX(b) FROM T)", ado::adBigInt, 8},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.expression);
        auto results = db.Run(std::string("SELECT TOP 0 ") + c.expression + " AS col FROM T");
        ASSERT_EQ(results.size(), 1u);
        ASSERT_EQ(results[0].columns.size(), 1u);
        EXPECT_TRUE(results[0].rows.empty());
        EXPECT_EQ(results[0].columns[0].type, c.type);
        EXPECT_EQ(results[0].columns[0].defined_size, c.size);
    }
}

TEST(TsqlTypeInference, TypesAggregatesAsTheServerDoes) {
    testing::Engine db;
    db.Run("CREATE TABLE T (i int NULL, r real NULL, m money NULL, d decimal(9,2) NULL, n nvarchar(5) NULL)");
    const TypeCase cases[] = {
        {"COUNT(*)", ado::adInteger, 4}, {"COUNT(DISTINCT n)", ado::adInteger, 4},
        {"SUM(i)", ado::adInteger, 4},   {"AVG(i)", ado::adInteger, 4},
        {"SUM(r)", ado::adDouble, 8},    {"AVG(m)", ado::adCurrency, 8},
        {"SUM(d)", ado::adNumeric, 19},  {"MIN(n)", ado::adVarWChar, 5},
        {"MAX(r)", ado::adSingle, 4},    {"STDEV(i)", ado::adDouble, 8},
        {"VAR(r)", ado::adDouble, 8},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.expression);
        auto results = db.Run(std::string("SELECT ") + c.expression + " FROM T WHERE 1 = 0");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].columns[0].type, c.type);
        EXPECT_EQ(results[0].columns[0].defined_size, c.size);
    }
    EXPECT_EQ(db.ErrorOf("SELECT SUM(n) FROM T"), "Operand data type nvarchar is invalid for sum operator.");
}

struct ExactCase {
    const char* expression;
    int type;
    int precision;
    int scale;
};

TEST(TsqlTypeInference, ReportsThePrecisionAndScaleOfExactResults) {
    testing::Engine db;
    db.Run("CREATE TABLE T (i int NULL, m money NULL, d decimal(9,2) NULL)");
    const ExactCase cases[] = {
        {"2.50", ado::adNumeric, 3, 2},        {"d + 1.125", ado::adNumeric, 11, 3},
        {"d * d", ado::adNumeric, 19, 4},      {"1.0 / 3", ado::adNumeric, 7, 6},
        {"d / i", ado::adNumeric, 20, 13},     {"i + d", ado::adNumeric, 13, 2},
        {"SUM(d)", ado::adNumeric, 38, 2},     {"AVG(d)", ado::adNumeric, 38, 6},
        {"ROUND(d, 1)", ado::adNumeric, 9, 2}, {"FLOOR(d)", ado::adNumeric, 9, 0},
        {"m * 2", ado::adCurrency, 19, 0},     {"CASE WHEN i = 1 THEN i ELSE 2.5 END", ado::adNumeric, 11, 1},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.expression);
        auto results = db.Run(std::string("SELECT ") + c.expression + " FROM T WHERE 1 = 0");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].columns[0].type, c.type);
        EXPECT_EQ(results[0].columns[0].precision, c.precision);
        EXPECT_EQ(results[0].columns[0].scale, c.scale);
    }
}

TEST(TsqlTypeInference, HandsMoneyOutAsAnExactCurrencyAndDecimalsAsExactDecimals) {
    testing::Engine db;
    auto results = db.Run("SELECT CAST(922337203685477.5807 AS money), CAST(2.50 AS decimal(10,2))");
    ASSERT_EQ(results[0].rows.size(), 1u);
    const vb::Variant& money = results[0].rows[0][0];
    ASSERT_EQ(money.Type(), vb::VarType::Currency);
    EXPECT_EQ(money.Cur().scaled, INT64_MAX);
    const vb::Variant& decimal = results[0].rows[0][1];
    ASSERT_EQ(decimal.Type(), vb::VarType::Decimal);
    EXPECT_TRUE(decimal.Dec().units == 250 && decimal.Dec().scale == 2);
}

TEST(TsqlTypeInference, WidensUnionColumnsAndKeepsTheFirstNames) {
    testing::Engine db;
    db.Run("CREATE TABLE T (i int NULL, n nvarchar(4) NULL) CREATE TABLE U (r real NULL, v varchar(9) NULL)");
    auto results = db.Run("SELECT i AS a, n AS b FROM T UNION SELECT r, v FROM U");
    ASSERT_EQ(results[0].columns.size(), 2u);
    EXPECT_EQ(results[0].columns[0].name, "a");
    EXPECT_EQ(results[0].columns[0].type, ado::adSingle);
    EXPECT_EQ(results[0].columns[1].name, "b");
    EXPECT_EQ(results[0].columns[1].type, ado::adVarWChar);
    EXPECT_EQ(results[0].columns[1].defined_size, 9);
}

}  // namespace
}  // namespace qv::tsql
