// The syntax tree of a T-SQL batch as the parser produces it: expressions, queries, statements.
// Plain owned values; a parsed Batch is immutable and may be read from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::tsql {

// The base kinds of the T-SQL types the system declares and converts to.
enum class TypeKind {
    Unknown,  // not known before run time (e.g. a NULL literal, an untyped parameter)
    Bit,
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    Real,
    Float,
    SmallMoney,
    Money,
    Decimal,  // also numeric
    Char,
    VarChar,
    Text,
    NChar,
    NVarChar,
    NText,
    SmallDateTime,
    DateTime,
    Date,       // 0001-01-01 to 9999-12-31
    Time,       // time(n): scale holds n, the fractional digits (0-7)
    DateTime2,  // datetime2(n): scale holds n
    Binary,     // binary(n)
    VarBinary,  // varbinary(n), -1 for max
    Image,
};

// A T-SQL type with its size: length in characters for text (-1 for max), precision and scale for
// decimal, fractional digits of time and datetime2 in scale, float(n) kept as Float or Real.
struct SqlType {
    TypeKind kind = TypeKind::Unknown;
    int length = 0;
    int precision = 0;
    int scale = 0;
    friend bool operator==(const SqlType&, const SqlType&) = default;
};

// A name of up to four parts: [server.][database.][schema.]object; empty parts where not written.
struct ObjectName {
    std::string database;
    std::string schema;
    std::string name;
};

// The temporary table that holds table variable `variable` ("@t" is "#@t"): it lives in tempdb, where no
// #table a client names can meet it, and goes away when its batch ends.
inline std::string TableVariableName(std::string_view variable) {
    return "#" + std::string(variable);
}

// The name the server's messages give table `table`: a table variable's table ("#@t") by the variable ("@t"), any
// other table by its own name.
inline std::string_view NameInMessages(std::string_view table) {
    return table.starts_with("#@") ? table.substr(1) : table;
}

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
struct CallClauses;

enum class ExprKind {
    Null,      // NULL
    Integer,   // text: the digits
    Number,    // text: a decimal or float literal (with '.' or exponent)
    String,    // text: the value; national: N'…'
    Bytes,     // text: the hex digits of 0x… (binary data)
    Variable,  // text: @name
    Column,    // parts: [table alias or qualifier…,] column
    Star,      // parts: the qualifier of t.* (empty for *)
    Unary,     // text: "-", "+", "~", "NOT"; args[0]
    Binary,    // text: "+", "-", "*", "/", "%", "&", "|", "^"; args[0], args[1]
    Compare,   // text: "=", "<>", "<", "<=", ">", ">="; args[0], args[1]
    And,       // args[0], args[1]
    Or,        // args[0], args[1]
    Function,  // text: the upper-case function name; args; distinct for COUNT(DISTINCT x);
               // star for COUNT(*); parts: the datepart word of DATEADD/DATEDIFF/DATEPART/DATENAME
    Cast,      // args[0] AS type; CONVERT(type, args[0][, args[1] style]) with is_convert
    Case,      // args: [operand], when, then, when, then, …, [else]; has_operand, has_else
    Subquery,  // query: a scalar sub-query
    Exists,    // query; negated
    InList,    // args[0] IN (args[1…]); negated
    InQuery,   // args[0] IN (query); negated. With a comparison in text ("=", "<", …) and parts {"ANY"} or
               // {"ALL"}: args[0] text ANY (query), or ALL (query); SOME is read as ANY
    Between,   // args[0] BETWEEN args[1] AND args[2]; negated
    Like,      // args[0] LIKE args[1] [ESCAPE args[2]]; negated
    IsNull,    // args[0] IS [NOT] NULL; negated
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    std::string text;
    std::vector<std::string> parts;
    std::vector<ExprPtr> args;
    std::unique_ptr<Query> query;
    SqlType type;  // CAST / CONVERT target
    bool national = false;
    bool negated = false;
    bool distinct = false;
    bool star = false;
    bool is_convert = false;
    bool has_operand = false;
    bool has_else = false;
    std::optional<std::string> collate;    // expr COLLATE name
    std::unique_ptr<CallClauses> clauses;  // a function's WITHIN GROUP (…) and OVER (…), when written
    std::uint32_t pos = 0;                 // byte offset in the batch text, for messages
    // A literal written in a batch parsed with its literals numbered and lifted out of its shape (see
    // LiftTextLiterals): its place among the batch's lifted literals, counted from 0 in the order written;
    // -1 for any other node.
    std::int32_t literal = -1;

    // Nodes come from a per-thread pool of same-sized blocks: a statement makes hundreds of them.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
};

struct TableRef;
using TableRefPtr = std::unique_ptr<TableRef>;

enum class JoinKind { Inner, Left, Right, Full, Cross, CrossApply, OuterApply };

// PIVOT (aggregate(value) FOR column IN ([a], [b] …)) or UNPIVOT (value FOR name IN ([a], [b] …)).
struct PivotSpec {
    bool unpivot = false;
    ExprPtr aggregate;                // PIVOT: the aggregate call over the value column
    std::string value_column;         // UNPIVOT: the column that receives the values
    std::string for_column;           // PIVOT: the column whose values become columns; UNPIVOT: the name column
    std::vector<std::string> values;  // the names of the IN list
};

// One source in FROM: a named table or view, a derived table, a table value constructor, a table-valued
// function, a join or APPLY of two sources, or a PIVOT/UNPIVOT of a source.
struct TableRef {
    enum class Kind { Named, Derived, Values, Function, Join, Pivot } kind = Kind::Named;
    ObjectName name;                         // Named, Function
    std::unique_ptr<Query> query;            // Derived
    std::vector<std::vector<ExprPtr>> rows;  // Values: VALUES (…), (…)
    std::vector<ExprPtr> arguments;          // Function
    std::string alias;
    std::vector<std::string> column_aliases;  // AS alias (a, b …)
    JoinKind join = JoinKind::Inner;          // Join
    TableRefPtr left, right;                  // Join; Pivot: left is the source
    ExprPtr on;
    std::unique_ptr<PivotSpec> pivot;  // Pivot
    std::uint32_t pos = 0;
};

// One entry of a select list: `expr [AS] alias`, `alias = expr`, `*`, `t.*`, or `@v = expr`.
struct SelectItem {
    ExprPtr expr;
    std::string alias;     // empty when none was written
    std::string variable;  // @v of `SELECT @v = expr`
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

// What may follow a function call: WITHIN GROUP (ORDER BY …) and OVER ([PARTITION BY …] [ORDER BY …]
// [ROWS|RANGE frame]).
struct CallClauses {
    std::vector<OrderItem> within_group;
    bool over = false;
    std::vector<ExprPtr> partition_by;
    std::vector<OrderItem> order_by;
    std::string frame;  // "ROWS BETWEEN 2 PRECEDING AND CURRENT ROW" in one spelling; empty when not written
};

// One SELECT block without ORDER BY (which belongs to the whole query).
struct SelectCore {
    bool distinct = false;
    ExprPtr top;  // TOP n or TOP (n); null when absent
    bool top_percent = false;
    bool top_with_ties = false;
    std::vector<SelectItem> items;
    std::optional<ObjectName> into;
    std::vector<TableRefPtr> from;  // comma-separated sources
    ExprPtr where;
    std::vector<ExprPtr> group_by;
    std::string grouping_extension;  // "ROLLUP", "CUBE" or "GROUPING SETS" when GROUP BY uses one
    // With an extension: the grouping sets it makes, each as indexes into group_by.
    std::vector<std::vector<std::size_t>> grouping_sets;
    ExprPtr having;
    std::uint32_t pos = 0;
};

// WITH name [(columns)] AS (query): a common table expression of a statement.
struct CommonTable {
    std::string name;
    std::vector<std::string> columns;
    std::unique_ptr<Query> query;
    std::uint32_t pos = 0;
};

enum class SetOperator { Union, UnionAll, Intersect, Except };

// The alias of the derived table the parser makes of a set-operator operand that is itself a compound query
// (a run of INTERSECTs, a parenthesised UNION): SELECT * FROM (query) AS [#]. Its unnamed columns stay unnamed.
inline constexpr std::string_view kWrappedQueryAlias = "#";

// SELECT blocks joined by UNION [ALL], INTERSECT or EXCEPT (INTERSECT binds first: the parser nests it),
// with the clauses of the whole: WITH before it; ORDER BY, OFFSET … FETCH, FOR and OPTION after it.
struct Query {
    std::vector<CommonTable> with;
    std::vector<SelectCore> cores;
    std::vector<SetOperator> operators;  // operators[i] joins cores[i] and cores[i + 1]
    std::vector<OrderItem> order_by;
    ExprPtr offset;                    // OFFSET n ROWS; null when absent
    ExprPtr fetch;                     // FETCH NEXT n ROWS ONLY; null when absent
    std::string for_clause;            // "XML", "JSON" or "BROWSE" when FOR … was written
    std::optional<int> max_recursion;  // OPTION (MAXRECURSION n)
};

struct Statement;

struct SelectStmt {
    Query query;
};

// TOP (n) [PERCENT] of an INSERT, UPDATE or DELETE: how many of the rows it would change it changes.
struct ChangeTop {
    ExprPtr count;  // null when no TOP was written
    bool percent = false;
};

struct InsertStmt {
    std::vector<CommonTable> with;  // WITH … before the statement
    ChangeTop top;
    ObjectName table;
    std::vector<std::string> columns;        // empty when no column list was written
    std::vector<std::vector<ExprPtr>> rows;  // VALUES (…), (…); DEFAULT is a null value
    std::unique_ptr<Query> query;            // INSERT … SELECT
    bool default_values = false;
};

struct Assignment {
    std::vector<std::string> column;  // [qualifier.]column, or a variable in `SET @v = expr`
    ExprPtr value;                    // null for DEFAULT
};

struct UpdateStmt {
    std::vector<CommonTable> with;  // WITH … before the statement
    ChangeTop top;
    ObjectName table;  // the target as written (may be an alias of a FROM source)
    std::vector<Assignment> sets;
    std::vector<TableRefPtr> from;
    ExprPtr where;
};

struct DeleteStmt {
    std::vector<CommonTable> with;  // WITH … before the statement
    ChangeTop top;
    ObjectName table;
    std::vector<TableRefPtr> from;
    ExprPtr where;
};

struct ColumnDecl {
    std::string name;
    SqlType type;
    bool nullable = true;
    bool identity = false;
    std::int64_t identity_seed = 1;
    std::int64_t identity_increment = 1;
    std::optional<std::string> collation;
    ExprPtr default_value;
    bool primary_key = false;  // PRIMARY KEY written on the column itself
};

struct KeyColumn {
    std::string name;
    bool descending = false;
};

struct CreateTableStmt {
    ObjectName table;
    bool variable = false;  // DECLARE @t TABLE (…): a table of the batch, named by TableVariableName
    std::vector<ColumnDecl> columns;
    std::string key_name;        // CONSTRAINT name of the PRIMARY KEY
    std::vector<KeyColumn> key;  // the primary key, in key order
    struct Unique {
        std::string name;
        std::vector<KeyColumn> columns;
    };
    std::vector<Unique> uniques;  // UNIQUE constraints
};

struct AlterTableAddKeyStmt {
    ObjectName table;
    std::string key_name;
    std::vector<KeyColumn> key;
    bool unique_only = false;  // UNIQUE instead of PRIMARY KEY
};

struct CreateIndexStmt {
    std::string index;
    ObjectName table;
    std::vector<KeyColumn> columns;
    bool unique = false;
};

struct CreateViewStmt {
    ObjectName view;
    std::vector<std::string> columns;  // optional column names
    std::string definition;            // the SELECT text as written
    std::unique_ptr<Query> query;
};

enum class ObjectKind { Table, View, Index };

struct DropStmt {
    ObjectKind kind = ObjectKind::Table;
    std::vector<ObjectName> names;
    std::string index_table;  // DROP INDEX t.ix: the table
    bool if_exists = false;
};

struct TruncateStmt {
    ObjectName table;
};

struct DeclareStmt {
    struct Var {
        std::string name;
        SqlType type;
        ExprPtr init;
    };
    std::vector<Var> vars;
};

struct SetVarStmt {
    std::string variable;
    ExprPtr value;
};

// SET NOCOUNT | XACT_ABORT | ANSI_NULLS … ON|OFF, SET IDENTITY_INSERT t ON|OFF, SET DATEFIRST n.
struct SetOptionStmt {
    std::string option;  // upper case
    ObjectName table;    // IDENTITY_INSERT only
    bool on = false;
    ExprPtr value;  // DATEFIRST only: a number or a variable
};

// EXEC [db.][schema.]procedure @p = value, …, or EXEC (text): the text run as a batch of its own.
struct ExecStmt {
    ObjectName procedure;
    std::vector<std::pair<std::string, ExprPtr>> arguments;  // name empty for positional ones
    ExprPtr text;                                            // EXEC (…) only
};

// BEGIN, COMMIT, ROLLBACK or SAVE TRANSACTION with the name written after it (a transaction's or a
// savepoint's name, or a variable @v that holds one; empty when none was written).
struct TransactionStmt {
    enum class Kind { Begin, Commit, Rollback, Save } kind = Kind::Begin;
    std::string name;
};

struct IfStmt {
    ExprPtr condition;
    std::vector<Statement> then_branch;
    std::vector<Statement> else_branch;
};

struct BlockStmt {
    std::vector<Statement> body;
};

// WHILE condition statement: the statement (often a BEGIN … END block) runs while the condition holds.
struct WhileStmt {
    ExprPtr condition;
    std::vector<Statement> body;
};

// BREAK (leaves the innermost WHILE) or CONTINUE (starts its next round).
struct LoopJumpStmt {
    bool is_break = true;
};

struct PrintStmt {
    ExprPtr value;
};

// GO: the client tools' batch separator; variables end there.
struct GoStmt {};

// BEGIN TRY … END TRY BEGIN CATCH … END CATCH.
struct TryStmt {
    std::vector<Statement> body;
    std::vector<Statement> handler;
};

// RAISERROR (message, severity, state [, argument …]) [WITH option …].
struct RaiseStmt {
    ExprPtr message;
    ExprPtr severity;
    ExprPtr state;
    std::vector<ExprPtr> arguments;  // for the message's %d, %s … placeholders
};

// THROW number, message, state; all null for THROW alone, which raises the caught error again.
struct ThrowStmt {
    ExprPtr number;
    ExprPtr message;
    ExprPtr state;
};

struct Statement {
    std::variant<SelectStmt, InsertStmt, UpdateStmt, DeleteStmt, CreateTableStmt, AlterTableAddKeyStmt, CreateIndexStmt,
                 CreateViewStmt, DropStmt, TruncateStmt, DeclareStmt, SetVarStmt, SetOptionStmt, ExecStmt,
                 TransactionStmt, IfStmt, BlockStmt, WhileStmt, LoopJumpStmt, PrintStmt, GoStmt, TryStmt, RaiseStmt,
                 ThrowStmt>
        node;
    std::uint32_t pos = 0;
    std::uint32_t line = 0;  // from 1 within its batch (the text after the last GO), for ERROR_LINE()
};

// A parsed batch: its statements in order.
struct Batch {
    std::vector<Statement> statements;
};

}  // namespace qv::tsql
