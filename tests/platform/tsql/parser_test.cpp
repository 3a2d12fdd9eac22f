// The T-SQL parser: the forms the system writes parse to the right tree, and faults are refused with
// the server's wording.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/parser.h"

namespace qv::tsql {
namespace {

std::string ErrorOf(std::string_view text) {
    try {
        Parse(text);
    } catch (const ado::ProviderError& e) {
        return e.what();
    }
    return "(parsed)";
}

TEST(TsqlLexer, ReadsNamesStringsNumbersAndSkipsComments) {
    auto tokens =
        Tokenize("SELECT [a]]b], N'it''s', 0DELETE, 1.5e3, 100AS /* x /* y */ */ @v -- c\n[股票 代號/日:期], 0x0aF9");
    std::vector<std::pair<TokenKind, std::string>> got;
    for (const auto& t : tokens.tokens) got.emplace_back(t.kind, std::string(t.text));
    std::vector<std::pair<TokenKind, std::string>> want = {
        {TokenKind::Name, "SELECT"},  {TokenKind::QuotedName, "a]b"},
        {TokenKind::Symbol, ","},     {TokenKind::NString, "it's"},
        {TokenKind::Symbol, ","},     {TokenKind::Integer, "0"},
        {TokenKind::Name, "DELETE"},  {TokenKind::Symbol, ","},
        {TokenKind::Number, "1.5e3"}, {TokenKind::Symbol, ","},
        {TokenKind::Integer, "100"},  {TokenKind::Name, "AS"},
        {TokenKind::Variable, "@v"},  {TokenKind::QuotedName, "股票 代號/日:期"},
        {TokenKind::Symbol, ","},     {TokenKind::HexBytes, "0aF9"},
        {TokenKind::End, ""}};
    EXPECT_EQ(got, want);
}

// Every blank the server knows ends a name, and a name goes on through the bytes that continue one
// ($, @, #, _, digits, UTF-8).
TEST(TsqlLexer, SplitsNamesAtEveryBlankAndKeepsTheirOtherBytes) {
    const struct {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"a b\tc\rd\ne\ff\vg", {"a", "b", "c", "d", "e", "f", "g"}},
        {"x$1 #t@2 _3 股票代號9", {"x$1", "#t@2", "_3", "股票代號9"}},
        {" \t\r\n\f\v 名 \n\n", {"名"}},
        {"a+b<c", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const Token& token : Tokenize(c.text).tokens)
            if (token.kind == TokenKind::Name) names.emplace_back(token.text);
        EXPECT_EQ(names, c.names) << c.text;
    }
}

// The literals lifted out of an INSERT's or UPDATE's shape are told apart by their marks: whole or decimal
// number, with a minus sign right before it or not, or a text; the shape with the numbers' kinds and signs
// left out is the same for texts that differ only in those.
TEST(TsqlLexer, MarksTellTheLiteralsLiftedOutOfAShape) {
    const std::string update = "UPDATE t SET a = -1.5, b = 2, c = N'x' WHERE d = -7";
    const std::vector<LiteralMark> marks = LiteralMarks(LiftTextLiterals(update).shape);
    const std::vector<LiteralMark> expected = {{'n', true}, {'i', false}, {'\0', false}, {'i', true}};
    EXPECT_EQ(marks, expected);

    const auto blind = [](std::string_view text) { return NumberBlindShape(LiftTextLiterals(text).shape); };
    const struct {
        const char* text;
        bool same;  // whether its number-blind shape is that of `update`
    } cases[] = {
        {"UPDATE t SET a = 3, b = -2.25, c = N'y' WHERE d = 7", true},
        {"UPDATE t SET a = .5, b = 20, c = N'z' WHERE d = -7.5", true},
        {"UPDATE t SET a = 3, b = -2.25, c = N'yy' WHERE d = 7", false},  // a text of another length
        {"UPDATE t SET a = 3, b = -2.25, c = 'y' WHERE d = 7", false},    // not a national text
        {"UPDATE t SET a = - 3, b = 2, c = N'y' WHERE d = 7", false},     // a blank between the sign and number
        {"UPDATE t SET a = 3, b = 2, c = 4 WHERE d = 7", false},          // a number for a text
    };
    for (const auto& c : cases) EXPECT_EQ(blind(c.text) == blind(update), c.same) << c.text;
}

// The shape with the lengths of its texts left out is the same for texts that differ only in those lengths;
// a national text and a plain one, or a text and a number, still differ.
TEST(TsqlLexer, TheLengthBlindShapeLeavesOutTheLengthsOfTexts) {
    const std::string insert = "INSERT INTO t VALUES (N'abc', 'x', 12, -1.5, N'')";
    const auto blind = [](std::string_view text) { return LengthBlindShape(LiftTextLiterals(text).shape); };
    const struct {
        const char* text;
        bool same;  // whether its length-blind shape is that of `insert`
    } cases[] = {
        {"INSERT INTO t VALUES (N'a', 'xyz', 12, -1.5, N'12345')", true},
        {"INSERT INTO t VALUES (N'台積電', '', 7, -2.5, N'0')", true},
        {"INSERT INTO t VALUES ('abc', 'x', 12, -1.5, N'')", false},    // not a national text
        {"INSERT INTO t VALUES (N'abc', 'x', 1.5, -1.5, N'')", false},  // another kind of number
        {"INSERT INTO t VALUES (N'abc', 'x', 12, 1.5, N'')", false},    // no minus sign
        {"INSERT INTO t VALUES (N'abc', 'x', 'y', -1.5, N'')", false},  // a text for a number
        {"INSERT INTO u VALUES (N'abc', 'x', 12, -1.5, N'')", false},   // another table
    };
    for (const auto& c : cases) EXPECT_EQ(blind(c.text) == blind(insert), c.same) << c.text;
}

// A text of the shape of one lifted before is lifted off that shape without a scan, with what a scan gives:
// other contents of its texts (of the same length in characters) and other scratch-table names; another
// shape, another number, a content the scan would not lift alike or a quote left open is left to the scan.
TEST(TsqlLexer, ATextOfTheShapeOfOneLiftedBeforeIsLiftedAsAScanLiftsIt) {
    const ScratchNameTest scratch = [](std::string_view name) { return name.starts_with("PC01_temp"); };
    const std::string save =
        "if exists(SELECT * FROM sysobjects WHERE (name='PC01_temp2024/06/28 09:00:01(7-000001)')) drop table "
        "[PC01_temp2024/06/28 09:00:01(7-000001)] SELECT * Into [PC01_temp2024/06/28 09:00:01(7-000001)] FROM "
        "(SELECT a FROM t WHERE d = 'abcd' AND e = N'台積' AND n = 5) [x]";
    const auto with = [&save](std::string_view from, std::string_view to) {
        std::string text = save;
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const std::string insert = "INSERT INTO [PC01_temp1] VALUES (12, 'ab', -1.5)";
    const struct {
        std::string earlier, text;
        bool read_off;  // whether it is read off the earlier text's shape
    } cases[] = {
        {save, with("09:00:01(7-000001)", "09:00:02(7-000002)"), true},  // another call's scratch tables
        {save, with("(7-000001)", "(12345-1000000)"), false},            // of another length, in a text as well
        {save, with("[PC01_temp2024/06/28 09:00:01(7-000001)]", "\"PC01_temp2\""), true},
        {save, with("'abcd'", "'wxyz'"), true},
        {save, with("'abcd'", "'a''bc'"), true},  // a quote within, doubled
        {save, with("N'台積'", "n'聯發'"), true},
        {save, save, true},
        {insert, "INSERT INTO [PC01_temp2] VALUES (12, 'cd', -1.5)", true},
        {insert, "INSERT INTO [PC01_temp12345] VALUES (12, 'ab', -1.5)", true},  // a name of another length
        {insert, "INSERT INTO [PC01_temp]]1] VALUES (12, 'ab', -1.5)", true},    // a bracket within, doubled
        {insert, "INSERT INTO [PC01_temp1] VALUES (13, 'ab', -1.5)", false},     // a number is read by the scan
        {insert, "INSERT INTO [PC01_temp1] VALUES (12, 'ab', -2.5)", false},
        {save, with("n = 5", "n = 6"), false},  // outside the literals
        {save, with("FROM t", "FROM u"), false},
        {save, with("'abcd'", "'abc'"), false},                        // another length in characters
        {save, with("'abcd'", "'a台cd'"), true},                       // the same length in characters
        {save, with("'abcd'", "'a''b'"), false},                       // a quote within, doubled: one less
        {save, with("N'台積'", "'台積'"), false},                      // no longer a national text
        {save, with("'abcd'", "N'abcd'"), false},                      // now a national text
        {save, with("'abcd'", std::string("'a\x01") + "cd'"), false},  // a mark's byte
        {save, with("'abcd'", std::string("'a\0cd'", 6)), false},      // a NUL
        {save, with("(7-000001)", "(7-00]001)"), false},               // a name's bracket within
        {save, with("PC01_temp", "PC02_temp"), false},                 // no scratch table's name
        {save, with("N'台積' AND n = 5) [x]", "N'台積"), false},       // a quote left open
        {"SELECT 'ab'", "SELECT 'cd'", true},                          // no scratch table named
    };
    for (const auto& c : cases) {
        const std::optional<TextLiterals> read_off =
            LiftLikeShape(LiftTextLiterals(c.earlier, scratch), c.text, scratch);
        ASSERT_EQ(read_off.has_value(), c.read_off) << c.text;
        if (!read_off) continue;
        const TextLiterals scanned = LiftTextLiterals(c.text, scratch);
        EXPECT_EQ(read_off->shape, scanned.shape) << c.text;
        EXPECT_EQ(read_off->values, scanned.values) << c.text;
        EXPECT_EQ(read_off->scratch_names, scanned.scratch_names) << c.text;
        EXPECT_EQ(read_off->lifted, scanned.lifted) << c.text;
    }
}

TEST(TsqlParser, AcceptsTheFormsTheSystemWrites) {
    const char* cases[] = {
        "SELECT TOP 100 PERCENT A.[代號], B.* FROM dbo.T A WITH (NOLOCK) INNER JOIN [dbo].[U] B ON A.k = B.k OR A.j = "
        "B.j",
        "SELECT DISTINCT TOP (5) x = a + 1, b AS [1], c 'c2' FROM t WHERE a > 0DELETE FROM t WHERE a = 1",
        "select top 1 日期 from (select top 3 日期 from V order by 日期 desc)[幾天前日期] order by 日期",
        "SELECT a FROM t LEFT OUTER JOIN u ON t.a = u.a RIGHT JOIN v ON 1 = 1 FULL OUTER JOIN w ON 1 = 1 CROSS JOIN z",
        "SELECT COUNT(*), COUNT(DISTINCT a), AVG(b), STDEV(c) FROM t GROUP BY d HAVING COUNT(*) > 1 ORDER BY 1 DESC",
        "SELECT a FROM t UNION SELECT b FROM u UNION ALL SELECT c FROM v ORDER BY a",
        "SELECT CAST(100AS bigint), CONVERT(char(19), GETDATE(), 120), DATEADD(dd, -1, GETDATE()), DATEPART(q, x)",
        "SELECT CASE WHEN a IS NULL THEN 0 WHEN a NOT BETWEEN 1 AND 2 THEN 1 ELSE 2 END FROM t",
        "SELECT * FROM t WHERE a NOT IN (1, 2) AND b IN (SELECT b FROM u) AND NOT EXISTS (SELECT 1 FROM v) "
        "AND c NOT LIKE 'x%'",
        "SELECT * INTO #tmp FROM Northwind.dbo.sysdata",
        "IF NOT EXISTS (SELECT * FROM sysobjects WHERE name = 'T') BEGIN CREATE TABLE T (a int) END "
        "ELSE IF 1 = 1 SELECT 1 ELSE BEGIN SELECT 2 END",
        "DECLARE @v int, @s nvarchar(20) SET @v = 1 SELECT @s = name FROM t SELECT @v",
        "SET XACT_ABORT ON SET NOCOUNT OFF SET IDENTITY_INSERT dbo.T ON",
        "INSERT INTO T (a, b) VALUES (1, N'x'), (2, NULL) INSERT T SELECT TOP 5 a FROM U ORDER BY a DESC",
        "UPDATE T SET a = o.a FROM T AS x, (SELECT a, k FROM U) AS o WHERE x.k = o.k",
        "DELETE FROM T WHERE a = (SELECT MAX(a) FROM T)",
        "CREATE TABLE [dbo].[T] ( [c] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL, "
        "[id] [int] IDENTITY (1, 1) NOT NULL, [x] [real] NULL, [t] [ntext] NULL, "
        "CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([c] ASC) ) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]",
        "ALTER TABLE [dbo].[T] WITH NOCHECK ADD CONSTRAINT [PK] PRIMARY KEY CLUSTERED ([a] DESC, [b]) ON [PRIMARY]",
        "CREATE INDEX IX_T ON T (a, b DESC) CREATE UNIQUE NONCLUSTERED INDEX IX2 ON dbo.T (c)",
        "CREATE VIEW [dbo].V WITH ENCRYPTION AS SELECT a FROM T",
        "DROP TABLE T DROP VIEW V DROP INDEX T.IX_T",
        "D06..sp_pkeys @table_name = 'x'",
        "EXEC D06..sp_pkeys 'x'",
        "SELECT hostname, program_name FROM master.dbo.sysprocesses",
        "SELECT object_id(N'[dbo].[T]'), OBJECTPROPERTY(id, N'IsUserTable') FROM dbo.sysobjects",
        "BEGIN TRAN UPDATE T SET a = 1 COMMIT TRAN",
        "SELECT a FROM t ; ; SELECT b FROM u;",
    };
    for (const char* text : cases) {
        EXPECT_NO_THROW(Parse(text)) << text << "\n" << ErrorOf(text);
    }
}

TEST(TsqlParser, AcceptsEverySelectFormOfTheServer) {
    const char* cases[] = {
        "WITH a AS (SELECT 1 n), b (m) AS (SELECT n FROM a) SELECT * FROM b",
        ";WITH r (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 10) SELECT n FROM r OPTION (MAXRECURSION 0)",
        "SELECT ROW_NUMBER() OVER (ORDER BY a DESC), RANK() OVER (PARTITION BY b, c ORDER BY a), "
        "DENSE_RANK() OVER (ORDER BY a), NTILE(4) OVER (ORDER BY a) FROM t",
        "SELECT SUM(a) OVER (PARTITION BY b ORDER BY c ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW), "
        "AVG(a) OVER (ORDER BY c ROWS 2 PRECEDING), COUNT(*) OVER (), MAX(a) OVER (PARTITION BY b) FROM t",
        "SELECT MIN(a) OVER (ORDER BY c RANGE BETWEEN CURRENT ROW AND UNBOUNDED FOLLOWING), "
        "SUM(a) OVER (ORDER BY c ROWS BETWEEN 1 PRECEDING AND 1 FOLLOWING) FROM t",
        "SELECT LAG(a) OVER (ORDER BY c), LEAD(a, 2, 0) OVER (PARTITION BY b ORDER BY c), "
        "FIRST_VALUE(a) OVER (ORDER BY c), LAST_VALUE(a) OVER (ORDER BY c ROWS BETWEEN CURRENT ROW AND UNBOUNDED "
        "FOLLOWING) FROM t",
        "SELECT STRING_AGG(a, ',') WITHIN GROUP (ORDER BY a) FROM t",
        "SELECT PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER BY a) OVER (PARTITION BY b) FROM t",
        "SELECT * FROM t CROSS APPLY (SELECT TOP 1 * FROM u WHERE u.k = t.k ORDER BY u.d DESC) x "
        "OUTER APPLY (SELECT COUNT(*) c FROM v WHERE v.k = t.k) y",
        "SELECT * FROM (SELECT k, m, v FROM t) s PIVOT (SUM(v) FOR m IN ([1], [2], [3])) AS p",
        "SELECT k, m, v FROM p UNPIVOT (v FOR m IN ([1], [2], [3])) AS u",
        "SELECT a FROM t ORDER BY a OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY",
        "SELECT a FROM t ORDER BY a OFFSET (@p - 1) * 10 ROW FETCH FIRST 10 ROW ONLY",
        "SELECT a FROM t INTERSECT SELECT a FROM u EXCEPT SELECT a FROM v UNION SELECT a FROM w",
        "(SELECT a FROM t) EXCEPT (SELECT a FROM u)",
        "SELECT TOP 5 WITH TIES a FROM t ORDER BY a",
        "SELECT TOP (10) PERCENT WITH TIES a FROM t ORDER BY a DESC",
        "SELECT a, b FROM t FOR XML PATH('row'), ROOT('rows'), ELEMENTS XSINIL, TYPE",
        "SELECT a FROM t FOR XML RAW, BINARY BASE64",
        "SELECT a FROM t FOR JSON PATH, INCLUDE_NULL_VALUES, WITHOUT_ARRAY_WRAPPER",
        "SELECT STUFF((SELECT ',' + a FROM t FOR XML PATH('')), 1, 1, '')",
        "SELECT a FROM t OPTION (RECOMPILE, MAXDOP 1, HASH JOIN, FAST 10, OPTIMIZE FOR (@p UNKNOWN))",
        "SELECT a FROM t OPTION (USE HINT ('DISABLE_OPTIMIZED_NESTED_LOOP'), MAXRECURSION 5)",
        "SELECT a FROM t WITH (NOLOCK, INDEX (ix)) INNER HASH JOIN u (NOLOCK) ON t.k = u.k",
        "SELECT a FROM t LEFT OUTER MERGE JOIN u WITH (FORCESEEK) ON t.k = u.k",
        "SELECT a, COUNT(*) FROM t GROUP BY ROLLUP (a, b)",
        "SELECT a, COUNT(*) FROM t GROUP BY GROUPING SETS ((a, b), (a), ())",
        "SELECT a, COUNT(*) FROM t GROUP BY a, b WITH CUBE",
        "SELECT * FROM (VALUES (1, 'a'), (2, 'b')) AS v (n, s)",
        "SELECT * FROM STRING_SPLIT('a,b', ',') s",
        "SELECT value FROM OPENJSON(@j) WITH (a int) x",
        "SELECT TRY_CAST(a AS int), TRY_CONVERT(int, a, 1), PARSE(a AS money USING 'en-US') FROM t",
        "SELECT * FROM (SELECT a FROM t) AS d (x)",
        "CREATE VIEW v AS WITH c AS (SELECT 1 x) SELECT x FROM c",
    };
    for (const char* text : cases) {
        EXPECT_EQ(ErrorOf(text), "(parsed)") << text;
    }
}

TEST(TsqlParser, ReadsCommonTablesSetOperatorsPagingAndHints) {
    Batch b = Parse(
        "WITH r (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
        "SELECT n FROM r UNION SELECT 1 INTERSECT SELECT 2 ORDER BY n OFFSET 2 ROWS FETCH NEXT 3 ROWS ONLY "
        "OPTION (MAXRECURSION 7)");
    const Query& q = std::get<SelectStmt>(b.statements[0].node).query;
    ASSERT_EQ(q.with.size(), 1u);
    EXPECT_EQ(q.with[0].name, "r");
    EXPECT_EQ(q.with[0].columns, std::vector<std::string>{"n"});
    EXPECT_EQ(q.with[0].query->operators, std::vector<SetOperator>{SetOperator::UnionAll});
    // INTERSECT binds first: n UNION (1 INTERSECT 2).
    ASSERT_EQ(q.cores.size(), 2u);
    EXPECT_EQ(q.operators, std::vector<SetOperator>{SetOperator::Union});
    ASSERT_EQ(q.cores[1].from.size(), 1u);
    EXPECT_EQ(q.cores[1].from[0]->query->operators, std::vector<SetOperator>{SetOperator::Intersect});
    EXPECT_EQ(q.offset->text, "2");
    EXPECT_EQ(q.fetch->text, "3");
    EXPECT_EQ(q.max_recursion, 7);

    Batch w = Parse("SELECT TOP 2 WITH TIES SUM(a) OVER (PARTITION BY b ORDER BY c DESC ROWS 3 PRECEDING) FROM t");
    const SelectCore& core = std::get<SelectStmt>(w.statements[0].node).query.cores[0];
    EXPECT_TRUE(core.top_with_ties);
    const CallClauses& over = *core.items[0].expr->clauses;
    EXPECT_TRUE(over.over);
    EXPECT_EQ(over.partition_by.size(), 1u);
    ASSERT_EQ(over.order_by.size(), 1u);
    EXPECT_TRUE(over.order_by[0].descending);
    EXPECT_EQ(over.frame, "ROWS 3 PRECEDING");
}

TEST(TsqlParser, ReadsApplyPivotAndValuesSources) {
    Batch b = Parse(
        "SELECT * FROM t OUTER APPLY (SELECT 1 x) a, (VALUES (1), (2)) v (n) "
        "PIVOT (MAX(n) FOR n IN ([1], [2])) p");
    const SelectCore& core = std::get<SelectStmt>(b.statements[0].node).query.cores[0];
    ASSERT_EQ(core.from.size(), 2u);
    EXPECT_EQ(core.from[0]->join, JoinKind::OuterApply);
    EXPECT_EQ(core.from[0]->right->kind, TableRef::Kind::Derived);
    const TableRef& pivot = *core.from[1];
    ASSERT_EQ(pivot.kind, TableRef::Kind::Pivot);
    EXPECT_EQ(pivot.alias, "p");
    EXPECT_EQ(pivot.pivot->for_column, "n");
    EXPECT_EQ(pivot.pivot->values, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(pivot.left->kind, TableRef::Kind::Values);
    EXPECT_EQ(pivot.left->column_aliases, std::vector<std::string>{"n"});
    EXPECT_EQ(pivot.left->rows.size(), 2u);
}

TEST(TsqlParser, ReadsLoopsWithTheirJumps) {
    Batch b = Parse("WHILE @i < 3 BEGIN SET @i = @i + 1 IF @i = 2 CONTINUE ELSE BREAK END SET DATEFIRST @d");
    ASSERT_EQ(b.statements.size(), 2u);
    const auto& loop = std::get<WhileStmt>(b.statements[0].node);
    ASSERT_EQ(loop.body.size(), 1u);
    const auto& body = std::get<BlockStmt>(loop.body[0].node).body;
    const auto& jump = std::get<IfStmt>(body[1].node);
    EXPECT_FALSE(std::get<LoopJumpStmt>(jump.then_branch[0].node).is_break);
    EXPECT_TRUE(std::get<LoopJumpStmt>(jump.else_branch[0].node).is_break);
    const auto& datefirst = std::get<SetOptionStmt>(b.statements[1].node);
    EXPECT_EQ(datefirst.option, "DATEFIRST");
    EXPECT_EQ(datefirst.value->text, "@d");
}

TEST(TsqlParser, SplitsStatementsWithoutSemicolons) {
    Batch b = Parse("DELETE FROM T WHERE a > 0 INSERT INTO T VALUES (1) SELECT * FROM T");
    ASSERT_EQ(b.statements.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<DeleteStmt>(b.statements[0].node));
    EXPECT_TRUE(std::holds_alternative<InsertStmt>(b.statements[1].node));
    EXPECT_TRUE(std::holds_alternative<SelectStmt>(b.statements[2].node));
}

TEST(TsqlParser, StartsAFreshBatchAfterGo) {
    Batch b = Parse("CREATE TABLE T (a int)\nGO\nsp_pkeys @table_name = 'T'\nGO\nSELECT 1");
    ASSERT_EQ(b.statements.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<GoStmt>(b.statements[1].node));
    EXPECT_TRUE(std::holds_alternative<ExecStmt>(b.statements[2].node));
}

TEST(TsqlParser, NestsIfElseAndBlocks) {
    Batch b = Parse("IF EXISTS (SELECT 1) IF 1 = 2 SELECT 1 ELSE SELECT 2 ELSE BEGIN SELECT 3 SELECT 4 END");
    ASSERT_EQ(b.statements.size(), 1u);
    const auto& outer = std::get<IfStmt>(b.statements[0].node);
    ASSERT_EQ(outer.then_branch.size(), 1u);
    const auto& inner = std::get<IfStmt>(outer.then_branch[0].node);
    EXPECT_EQ(inner.else_branch.size(), 1u);
    ASSERT_EQ(outer.else_branch.size(), 1u);
    EXPECT_EQ(std::get<BlockStmt>(outer.else_branch[0].node).body.size(), 2u);
}

TEST(TsqlParser, ReadsTopPercentIntoAndAliases) {
    Batch b = Parse("SELECT DISTINCT TOP 30 PERCENT x = a, b [1], c AS 'c3' INTO dbo.N FROM D06.dbo.T");
    const auto& q = std::get<SelectStmt>(b.statements[0].node).query;
    const SelectCore& core = q.cores[0];
    EXPECT_TRUE(core.distinct);
    EXPECT_TRUE(core.top_percent);
    EXPECT_EQ(core.top->text, "30");
    ASSERT_EQ(core.items.size(), 3u);
    EXPECT_EQ(core.items[0].alias, "x");
    EXPECT_EQ(core.items[1].alias, "1");
    EXPECT_EQ(core.items[2].alias, "c3");
    ASSERT_TRUE(core.into);
    EXPECT_EQ(core.into->name, "N");
    EXPECT_EQ(core.from[0]->name.database, "D06");
}

TEST(TsqlParser, ReadsTableDeclarations) {
    Batch b = Parse(
        "CREATE TABLE [dbo].[T] ([c] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL, "
        "[id] [int] IDENTITY (5, 2) NOT NULL, [d] decimal(12, 3) NULL, [f] float(20), "
        "CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([c] ASC, [id] DESC)) ON [PRIMARY]");
    const auto& t = std::get<CreateTableStmt>(b.statements[0].node);
    ASSERT_EQ(t.columns.size(), 4u);
    EXPECT_EQ(t.columns[0].type, (SqlType{TypeKind::NVarChar, 10}));
    EXPECT_EQ(*t.columns[0].collation, "Chinese_Taiwan_Stroke_CI_AS");
    EXPECT_FALSE(t.columns[0].nullable);
    EXPECT_TRUE(t.columns[1].identity);
    EXPECT_EQ(t.columns[1].identity_seed, 5);
    EXPECT_EQ(t.columns[1].identity_increment, 2);
    EXPECT_EQ(t.columns[2].type, (SqlType{TypeKind::Decimal, 0, 12, 3}));
    EXPECT_EQ(t.columns[3].type.kind, TypeKind::Real);
    EXPECT_EQ(t.key_name, "PK_T");
    ASSERT_EQ(t.key.size(), 2u);
    EXPECT_TRUE(t.key[1].descending);
}

TEST(TsqlParser, KeepsTheViewDefinitionText) {
    Batch b = Parse("CREATE VIEW dbo.V WITH ENCRYPTION AS SELECT a FROM T WHERE a > 1 ; SELECT 1");
    const auto& v = std::get<CreateViewStmt>(b.statements[0].node);
    EXPECT_EQ(v.definition, "SELECT a FROM T WHERE a > 1");
    EXPECT_EQ(b.statements.size(), 2u);
}

TEST(TsqlParser, RefusesFaultsWithTheServersWording) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"SELECT * FROM", "Incorrect syntax near 'FROM'."},
        {"SELECT a FROM t WHERE", "Incorrect syntax near 'WHERE'."},
        {"SELECT 'abc", "Unclosed quotation mark after the character string 'abc'."},
        {"SELECT [abc", "Unclosed quotation mark after the character string 'abc'."},
        {"SELECT 1 /* open", "Missing end comment mark '*/'."},
        {"SELECT a FROM t x y", "Incorrect syntax near 'y'."},
        {"SELECT CAST(1 AS widget)", "Cannot find data type widget."},
        {"SELECT (1", "Incorrect syntax near '1'."},
        {"BEGIN SELECT 1", "Incorrect syntax near '1'."},
        {"SET LANGUAGE us_english", "SET LANGUAGE is not supported by the embedded database."},
        {"CREATE TABLE T (a int REFERENCES U (a))",
         "A FOREIGN KEY or CHECK constraint is not supported by the embedded database."},
        {"CREATE PROCEDURE p AS SELECT 1", "CREATE PROCEDURE is not supported by the embedded database."},
        {"SELECT a FROM t WHERE a = 1 AND", "Incorrect syntax near 'AND'."},
        {"WHILE 1 = 1 SELECT 1 BREAK", "Cannot use a BREAK statement outside the scope of a WHILE statement."},
        {"GOTO x", "GOTO is not supported by the embedded database."},
        {"SELECT 1 USE master", "USE is not supported by the embedded database."},
        {"WITH c AS (SELECT 1 x) MERGE INTO t USING c ON 1 = 1", "MERGE is not supported by the embedded database."},
        {"WITH c AS (SELECT 1 x)", "Incorrect syntax near ')'."},
        {"SELECT a FROM t ORDER BY a OFFSET 1", "Incorrect syntax near '1'."},
        {"SELECT a FROM t ORDER BY a OFFSET 1 ROWS FETCH NEXT 2 ROWS", "Incorrect syntax near 'ROWS'."},
        {"SELECT a FROM t FOR XML PATH('x'); DROP TABLE t", "(parsed)"},
        {"SELECT a FROM t FOR XML SHUTDOWN", "Incorrect syntax near 'SHUTDOWN'."},
        {"SELECT a FROM t OPTION (MAXRECURSION 40000)", "Incorrect syntax near '40000'."},
        {"SELECT a FROM t OPTION (RECOMPILE; DROP TABLE t)", "Incorrect syntax near ';'."},
        {"SELECT SUM(a) OVER (ROWS 2 BEHIND) FROM t", "Incorrect syntax near 'BEHIND'."},
        {"SELECT * FROM t PIVOT (a FOR b IN ([x])) p", "Incorrect syntax near 'a'."},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
    EXPECT_EQ(ErrorOf(std::string_view("SELECT 'a\0b'", 13)), "Incorrect syntax near the character with code 0.");
}

TEST(TsqlParser, RefusesDeepNestingInsteadOfOverflowing) {
    std::string parens = "SELECT " + std::string(5000, '(') + "1" + std::string(5000, ')');
    std::string chain = "SELECT 1 WHERE 1 = 1";
    for (int i = 0; i < 200000; ++i) chain += " OR 1 = 1";
    std::string sum = "SELECT 1";
    for (int i = 0; i < 200000; ++i) sum += " + 1";
    for (const std::string* text : {&parens, &chain, &sum})
        EXPECT_NE(ErrorOf(*text).find("nested too deeply"), std::string::npos);
    std::string fine = "SELECT 1 WHERE 1 = 1";
    for (int i = 0; i < 500; ++i) fine += " OR 1 = 1";
    EXPECT_EQ(ErrorOf(fine), "(parsed)");
}

}  // namespace
}  // namespace qv::tsql
