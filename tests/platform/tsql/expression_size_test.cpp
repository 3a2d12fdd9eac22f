// Long and nested expressions cost about their own size: every operand is written once in the emitted
// SQL, so emitting and running a statement never grows faster than its text.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/session.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/tsql/interpreter.h"
#include "platform/tsql/parser.h"
#include "support/temp_home.h"

namespace qv::tsql {
namespace {

// The SQLite statement a query of one statement is emitted as, on a fresh embedded database.
class EmittedQueries {
public:
    EmittedQueries() {
        sqlite::CreateDatabaseFiles(home_.path() / "db");
        sqlite::ConnectionOptions options;
        options.folder = home_.path() / "db";
        connection_.emplace(options);
        session_.emplace(*connection_);
    }
    std::string Sql(const std::string& query) {
        std::vector<Translation> translated;
        RunBatch(Parse(query), *session_, &translated);
        return translated.empty() ? std::string() : translated[0].sql;
    }

private:
    qv::testing::TempHome home_;
    std::optional<sqlite::SqliteConnection> connection_;
    std::optional<sqlite::EmbeddedSession> session_;
};

// A deterministic pseudo-random sequence (a linear congruential generator).
struct Dice {
    std::uint32_t state = 12345;
    int Roll(int sides) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(sides));
    }
};

// One operand: a digit, or @v (3) under a unary sign.
struct Term {
    std::string text;
    int value;
};

Term RandomTerm(Dice& dice) {
    switch (dice.Roll(5)) {
        case 0: return {"-@v", -3};
        case 1: return {"+@v", 3};
        case 2: return {"~@v", ~3};
        default: {
            const int digit = 1 + dice.Roll(9);
            return {std::to_string(digit), digit};
        }
    }
}

int Apply(char op, int a, int b) {
    switch (op) {
        case '+': return a + b;
        case '-': return a - b;
        case '*': return a * b;
        case '/': return a / b;
        case '%': return a % b;
        case '&': return a & b;
        case '|': return a | b;
        default: return a ^ b;
    }
}

TEST(ExpressionSize, AThousandMixedOperatorsEvaluateLeftToRightByPrecedence) {
    // Products of two terms (* / % bind tighter) joined by + - & | ^, which share one level.
    Dice dice;
    std::string sql = "DECLARE @v int SET @v = 3 SELECT ";
    int operators = 0, total = 0;
    for (bool first = true; operators < 1000; first = false) {
        char joint = '+';
        if (!first) {
            joint = "+-&|^"[dice.Roll(5)];
            sql += std::string(" ") + joint + " ";
            ++operators;
        }
        Term a = RandomTerm(dice);
        int product = a.value;
        sql += a.text;
        if (operators < 1000 && dice.Roll(2) == 0) {
            const char op = "*/%"[dice.Roll(3)];
            Term b = RandomTerm(dice);
            sql += std::string(" ") + op + " " + b.text;
            product = Apply(op, product, b.value);
            ++operators;
        }
        total = first ? product : Apply(joint, total, product);
    }
    testing::Engine db;
    EXPECT_EQ(db.Rows(sql), std::vector<std::string>{std::to_string(total)});
}

// Each level holds the one below as the operand of a construct that compares it twice or more.
std::string Xors(int levels) {
    std::string sql = "1";
    for (int i = 0; i < levels; ++i) sql += "^1";
    return sql;
}
std::string SimpleCases(int levels) {
    std::string sql = "1";
    for (int i = 0; i < levels; ++i) sql = "CASE " + sql + " WHEN 1 THEN 1 WHEN 2 THEN 2 ELSE 0 END";
    return sql;
}
std::string Betweens(int levels) {
    std::string sql = "1";
    for (int i = 0; i < levels; ++i) sql = "CASE WHEN " + sql + " BETWEEN 0 AND 2 THEN 1 ELSE 0 END";
    return sql;
}
std::string InLists(int levels) {
    std::string sql = "1";
    for (int i = 0; i < levels; ++i) sql = "CASE WHEN " + sql + " IN (1, '2', 3.0) THEN 1 ELSE 0 END";
    return sql;
}

TEST(ExpressionSize, OperandsThatAreComparedSeveralTimesAreWrittenOnce) {
    struct Case {
        std::string name;
        std::string (*expression)(int levels);
        int levels;
    };
    const Case all[] = {
        {"xor", Xors, 40},
        {"simple case", SimpleCases, 12},
        {"between", Betweens, 12},
        {"in list", InLists, 12},
    };
    testing::Engine db;
    EmittedQueries emitted;
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.Rows("SELECT " + c.expression(c.levels)), std::vector<std::string>{"1"});
        // Twice the levels emit about twice the text: an operand written twice per level would double
        // the text with every level.
        const std::size_t once = emitted.Sql("SELECT " + c.expression(c.levels / 2)).size();
        const std::size_t twice = emitted.Sql("SELECT " + c.expression(c.levels)).size();
        ASSERT_GT(once, 0u);
        EXPECT_LT(twice, 3 * once);
    }
}

}  // namespace
}  // namespace qv::tsql
