// A row of literals written with INSERT … VALUES or UPDATE … SET is stored exactly as the same literals
// selected into the table store it, whatever the literal's form (text of any length, whole, decimal or
// float numbers, in real, float, money, decimal, integer and text columns), and rows that differ only in
// their literals share one compiled statement.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/statement_tally.h"
#include "sqlite_test_support.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

constexpr const char* kColumns =
    "(號 int, r real, f float, m money, d decimal(18,4), i int, b bigint, s smallint, n nvarchar(8), t ntext, "
    "v varchar(20), c nchar(5))";

// The shortest text that reads back as `value`, as a client writes a number into a statement.
template <typename Number>
std::string Shortest(Number value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// A finite number of every magnitude its type holds, drawn from its bits.
template <typename Number, typename Bits>
Number FiniteFrom(std::mt19937_64& random) {
    for (;;) {
        const Bits bits = static_cast<Bits>(random());
        Number value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) return value;
    }
}

// The rows of one literal row each: the number, then the values of the other columns in the order of
// kColumns.
std::vector<std::string> LiteralRows() {
    std::vector<std::string> rows = {
        "0, 0, 0, 0, 0, 0, 0, N'', N'', '', N''",
        "1.5, -7.8, 12.3456, -0.0001, 2147483647, 9007199254740993, -32768, N'20240628', N'甲''乙', 'abc', N'x'",
        "0.1, 1e+20, -922337203685477.5808, 99999999999999.9999, -2147483648, -9223372036854775808, 32767, "
        "N'12345678', N'" +
            std::string(300, 'x') + "', 'a''b', N'12345'",
        "123456789012345678901234567890, 1e-300, 922337203685477.5807, 0.5, -1, 3000000000, 1, N'a', N'', 'z', "
        "N''",
        "3.4028234663852886e+38, 1.7976931348623157e+308, 1, 1, 12, 1e+06, 0, N'日期', N'符合', '', N'ab'",
        "1e+06, 4.9406564584124654e-324, 100, 100, -12, -1, -1, N' 空白 ', N'  ', '  ', N' '",
    };
    std::mt19937_64 random(20240628);
    for (int i = 0; i < 400; ++i) {
        const float single = FiniteFrom<float, std::uint32_t>(random);
        const double number = FiniteFrom<double, std::uint64_t>(random);
        const double moderate = std::ldexp(static_cast<double>(random() % 1000000) - 500000, int(random() % 50) - 30);
        rows.push_back(Shortest(single) + ", " + Shortest(number) + ", " + Shortest(static_cast<float>(moderate)) +
                       ", " + Shortest(moderate) + ", 7, 8, 9, N'" + std::string(random() % 9, 'n') + "', N'" +
                       Shortest(moderate) + "', '" + std::string(random() % 21, 'v') + "', N'c'");
    }
    return rows;
}

class InsertedValues : public ::testing::Test {
protected:
    InsertedValues() : provider_(OpenEmbeddedProvider(testing::ProviderSettings(home_, "QvLink"))) {
        provider_->Execute(std::string("CREATE TABLE 寫入 ") + kColumns + " CREATE TABLE 選入 " + kColumns);
    }
    ~InsertedValues() override { provider_->Close(); }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

// The same rows stored through INSERT … VALUES and UPDATE … SET read back as those INSERT … SELECT stores.
TEST_F(InsertedValues, ARowOfLiteralsIsStoredAsTheSameLiteralsSelected) {
    provider_->Execute(std::string("CREATE TABLE 改寫 ") + kColumns);
    const std::vector<std::string> rows = LiteralRows();
    const char* names[] = {"r", "f", "m", "d", "i", "b", "s", "n", "t", "v", "c"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string values = std::to_string(i) + ", " + rows[i];
        provider_->Execute("INSERT INTO 寫入 (號, r, f, m, d, i, b, s, n, t, v, c) VALUES (" + values + ")");
        provider_->Execute("INSERT INTO 選入 (號, r, f, m, d, i, b, s, n, t, v, c) SELECT " + values);
        // The row's values as assignments: no value holds a comma outside its quotes.
        std::string sets, value;
        std::size_t column = 0;
        bool quoted = false;
        for (const char ch : rows[i] + ",") {
            if (ch == '\'') quoted = !quoted;
            if (ch != ',' || quoted) {
                value += ch;
                continue;
            }
            sets += std::string(sets.empty() ? "" : ", ") + names[column++] + " =" + value;
            value.clear();
        }
        provider_->Execute("INSERT INTO 改寫 (號) VALUES (" + std::to_string(i) + ")");
        provider_->Execute("UPDATE 改寫 SET " + sets + " WHERE 號 = " + std::to_string(i));
    }
    const auto selected = provider_->Execute("SELECT * FROM 選入 ORDER BY 號");
    ASSERT_EQ(selected.at(0).rows.size(), rows.size());
    for (const char* table : {"寫入", "改寫"}) {
        const auto stored = provider_->Execute(std::string("SELECT * FROM ") + table + " ORDER BY 號");
        ASSERT_EQ(stored.at(0).rows.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& a = stored[0].rows[i];
            const auto& b = selected[0].rows[i];
            for (std::size_t c = 0; c < a.size(); ++c) {
                EXPECT_EQ(a[c].Type(), b[c].Type()) << table << ": " << rows[i] << " column " << c;
                EXPECT_TRUE(a[c] == b[c]) << table << ": " << rows[i] << " column " << c;
            }
        }
    }
}

TEST_F(InsertedValues, RowsThatDifferInTheirLiteralsShareOneCompiledStatement) {
    // The money literal is the same in each (a decimal literal's digits decide its type), and so is the
    // form of each number: a literal with an exponent stays in the statement.
    const std::string insert = "INSERT INTO 寫入 (號, r, f, m, i, n, t) VALUES ";
    provider_->Execute(insert + "(1, 1.5, 0, 12.5, 3, N'20240627', N'甲')");
    const std::uint64_t prepares = Statements().prepares;
    provider_->Execute(insert + "(2, -7.25, 1000000, 12.5, -40000, N'2024', N'''2330'',''2317''')");
    provider_->Execute(insert + "(3, 100, 3.25, 12.5, 0, N'', N'')");
    EXPECT_EQ(Statements().prepares, prepares);
    EXPECT_EQ(testing::Scalar(*provider_, "SELECT SUM(r) + SUM(f) + SUM(i) FROM 寫入"), "960100.5");
    const std::string update = "UPDATE 寫入 SET r = ";
    provider_->Execute(update + "2.5, f = 7, n = N'20240628', t = N'乙' WHERE n = N'20240627'");
    const std::uint64_t updates = Statements().prepares;
    provider_->Execute(update + "-1, f = 0.125, n = N'', t = N'''1101''' WHERE n = N'2024'");
    EXPECT_EQ(Statements().prepares, updates);
    EXPECT_EQ(testing::Scalar(*provider_, "SELECT SUM(r) + SUM(f) FROM 寫入"), "111.875");
}

}  // namespace
}  // namespace qv::sqlite
