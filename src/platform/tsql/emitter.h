// Turns parsed T-SQL queries and expressions into SQLite SQL with T-SQL meaning, resolving names
// through the Session and inferring the T-SQL type of every value (so result columns are typed even
// when no row comes back). One Emitter per statement; not shared between threads.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/tsql/ast.h"
#include "platform/tsql/literal_reading.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/session.h"
#include "qvlink/variant.h"

namespace qv::tsql {

// A variable of the batch: its declared type and current value. Keys are the names as written
// with their @, compared ignoring case (the map holds them upper-cased).
struct Variable {
    SqlType type;
    vb::Variant value = vb::Variant::Null();
};
using Variables = std::map<std::string, Variable>;

// The collation a COLLATE clause gave a value (the server's explicit collation label): the name as written
// and whether it ignores accents. Empty for every other value.
struct ExplicitCollation {
    std::string name;
    bool ignores_accents = false;
    // Read out of a derived or common table whose query gave its column the collation: the label the reading
    // has is the clause's or the column's own, and either way it compares under this collation beside a
    // literal, a variable or a value of the same collation.
    bool carried = false;
};

// One source of a FROM clause as names resolve against it.
struct Source {
    std::string alias;      // the name that qualifies its columns (alias, else the table's name)
    std::string sql_alias;  // the alias as emitted, quoted
    std::string table;      // the base table's name when a table or view; empty for a derived table
    std::string database;
    std::string sql_name;        // the table's emitted name
    bool base_is_table = false;  // a table (not a view or derived table): columns may be written back
    // A table, or a system object read in place: each column reads what is stored, the same value however
    // often a row's column is read (a view's or derived table's may be an expression SQLite copies in).
    bool stored_columns = false;
    // The rows of a correlated APPLY, each one packed text (json_each's "value"): its columns are read out.
    bool packed = false;
    std::shared_ptr<const std::vector<TableColumn>> columns;
    // By column, the collation label a derived or common table's query gave it (see ExplicitCollation::carried);
    // empty where no column has one.
    std::vector<ExplicitCollation> labels;
};

// How emitted SQL reads `column`, one of the columns of `source`.
std::string ColumnSql(const Source& source, const TableColumn& column);

struct Scope {
    std::vector<Source> sources;
    const Scope* parent = nullptr;
};

// Refuses a second source of the same exposed name in one FROM clause.
void CheckExposedName(const Scope& scope, const std::string& alias);

// A value as emitted: its SQL, its T-SQL type and the collation a COLLATE clause gave it.
struct Emitted {
    std::string sql;
    SqlType type;
    ExplicitCollation collation = {};
    bool coercible = false;  // a literal or a variable: the server's coercible-default collation label
    bool stored = false;     // a column of a source with stored_columns, as it is stored or converted
};

// `column`, one of the columns of `source`, as a value: as ColumnSql reads it, with the label its derived or
// common table gave it.
Emitted ColumnValue(const Source& source, const TableColumn& column);

// A common table expression as the queries after it read it.
struct CommonTableRef {
    std::string name;
    std::string sql_name;  // the emitted name, quoted (never a table's)
    std::shared_ptr<const std::vector<TableColumn>> columns;
    std::vector<ExplicitCollation> labels;  // as Source::labels
};

struct EmittedQuery {
    std::string sql;
    std::vector<ado::ColumnInfo> columns;
    std::vector<SqlType> types;
    // By column, the accent-insensitive collation a COLLATE clause gave it where the query's one SELECT keeps
    // such labels (see next_labels_), else an empty one.
    std::vector<ExplicitCollation> labels;
    bool one_row = false;  // certain to give at most one row (no FROM, TOP 0/1, aggregated without GROUP BY)
};

class Emitter {
public:
    Emitter(Session& session, const Variables& variables);

    // A whole query. With `convert_to`, each result column is converted to that type (INSERT … SELECT).
    EmittedQuery EmitQuery(const Query& query, const std::vector<SqlType>* convert_to = nullptr,
                           const Scope* outer = nullptr);

    // A query inside another one or a view: ORDER BY only with TOP, OFFSET or FOR XML.
    EmittedQuery EmitNestedQuery(const Query& query, const Scope* outer);
    // A query inside another one that reads its values (a derived or common table, a sub-query): its one
    // SELECT keeps the accent-insensitive collation a COLLATE clause gave a value, labels holding one entry
    // for each column.
    EmittedQuery EmitReadQuery(const Query& query, const Scope* outer);

    // A value / a condition against `scope` (may be null for none). The value carries no collation of its
    // own: one that ignores accents is refused here, since only the comparisons and orderings that take
    // CollatedValue honour it.
    Emitted Value(const Expr& expr, const Scope* scope);
    std::string Condition(const Expr& expr, const Scope* scope);
    // A cheap query that finds a row only where `query`, the query of an EXISTS, finds one: for a test whether
    // sysobjects lists a name written as a text literal, the catalogue's row of that name sought under its
    // index (names equal but for the case of ASCII letters are equal under the engine's comparison too, which
    // ignores case and more). Nothing for any other query. A name the index does not find may still be
    // listed: the query itself answers then.
    std::optional<std::string> ListedNameProbe(const Query& query, const Scope* scope);

    // A value converted to `type` (assignment to a variable, a default).
    std::string ConvertTo(const Emitted& value, const SqlType& type);
    // A value converted to the type of the column it is stored in (INSERT, UPDATE): with ANSI_WARNINGS
    // on, text longer than the column (beyond trailing blanks) raises instead of being cut.
    std::string StoreAs(const Emitted& value, const SqlType& type);
    // A value an INSERT's VALUES row or an UPDATE's SET stores in a column of `type`, ready for StoreAs.
    // With literals lifted, a literal is bound as a parameter of a type its value does not decide, so
    // rows that differ in their literals share one statement: text as varchar(max) or nvarchar(max) (the
    // column takes the same characters), a whole or decimal number stored in a real or float column as
    // the double its digits read as (what the column's conversion reads from it), a whole number of the
    // int range stored in another numeric column as an int. Anything else is emitted as Value emits it.
    Emitted StoredValue(const Expr& expr, const SqlType& type, const Scope* scope);

    // The table or view `name` as a source aliased `alias` (empty: its own name).
    Source ResolveObject(const ObjectName& name, const std::string& alias, TableSchema* schema_out = nullptr);
    // The sources of a FROM list, appended to `scope`; returns the emitted FROM text (without FROM).
    std::string EmitFrom(const std::vector<TableRefPtr>& from, Scope& scope);
    // One FROM source (a table, derived table or join), appended to `scope`.
    std::string EmitTableRef(const TableRef& ref, Scope& scope);
    std::string EmitDerived(const TableRef& ref, Scope& scope, const Scope* outer);
    // A derived table's query (or table value constructor's rows), under the column names its alias list
    // gives, and the source it makes.
    std::string EmitDerivedQuery(const TableRef& ref, const Scope* outer, Source& source);
    std::string EmitValuesQuery(const TableRef& ref, const Scope* outer, Source& source);
    std::string EmitApply(const TableRef& ref, Scope& scope);
    // PIVOT / UNPIVOT of a source, as a derived table under the alias.
    std::string EmitPivot(const TableRef& ref, Scope& scope);

    // The common tables written before an INSERT, UPDATE or DELETE: known to the rest of the statement;
    // returns the WITH clause to put before the emitted statement (empty for none).
    std::string EmitCommonTables(const std::vector<CommonTable>& with) { return EmitWith(with, std::nullopt); }
    // Whether `name` is one of the common tables in reach.
    bool IsCommonTable(const ObjectName& name) const;

    // The LIMIT clause of an INSERT, UPDATE or DELETE with TOP (n) [PERCENT] over the rows `body` selects.
    std::string EmitChangeLimit(const ChangeTop& top, const std::string& body, const Scope& scope);

    // The next query EmitQuery emits is a statement's answer to its client: the values its one SELECT returns
    // may keep an accent-insensitive collation a COLLATE clause gave them, since nothing but its own DISTINCT
    // and ORDER BY compares them further.
    void AnswerClient() { next_labels_ = LabelKeeper::Client; }

    // Parameters collected so far, for ?1, ?2 …
    const std::vector<vb::Variant>& Params() const { return params_; }
    // Whether what was emitted so far reads the variable `name` (any letter case).
    bool ReadsVariable(const std::string& name) const;
    // From now on each text literal numbered in the batch (Expr::literal) is emitted as a parameter bound
    // to its value, literals of one value as one parameter (so equal expressions stay equal texts): the
    // statement's SQL is the same whatever its text literals say, and SQLite compiles it once. Only for
    // statements run with their parameters (never a stored definition).
    void LiftTextLiterals() { lift_text_literals_ = true; }
    // The query is a SELECT … INTO, whose select list may hold IDENTITY(type, seed, increment): emitted as a
    // NULL of its type, which the made table numbers. Anywhere else the function is refused.
    void AllowIdentityFunction() { identity_function_ = true; }
    // For each parameter, the places of the lifted literals whose value it takes (none for a variable's),
    // and how it reads them.
    const std::vector<std::vector<std::int32_t>>& ParamLiterals() const { return param_literals_; }
    const std::vector<LiteralReading>& ParamReadings() const { return param_readings_; }
    // The test of a name in sysobjects the last EXISTS emitted (ListedNameProbe) is, when its name is a lifted
    // text literal; nothing otherwise.
    const std::optional<ListedNameTest>& LastListedNameTest() const { return listed_name_; }
    // The statement is a definition kept to be read later without being translated again (a view): what
    // it emits may rest on the columns of the tables it names, never on more of them (their keys, a column
    // that holds no NULL), since a table can be made again under its name with the same columns.
    void EmitStoredDefinition() { stored_definition_ = true; }

    // The database name as the session knows it, failing for an unknown one.
    std::string DatabaseOf(const ObjectName& name);
    // The key in objects_ of the object `name` of `database`: its upper-cased "database.name".
    static std::string ObjectKey(const std::string& database, const std::string& name);

private:
    struct ResolvedColumn {
        const Source* source = nullptr;
        const TableColumn* column = nullptr;
    };
    ResolvedColumn ResolveColumn(const Expr& e, const Scope* scope);
    // A value with the collation its COLLATE clause gives it (and MIN or MAX of such a value), for the
    // comparisons, orderings and groupings that compare under it.
    Emitted CollatedValue(const Expr& expr, const Scope* scope);
    // Lets go of the collation a COLLATE clause gave a value, refusing one that ignores accents or that a
    // comparison of the statement may have met (see accents_ignored_).
    void LetGo(const ExplicitCollation& collation);
    // The collation of a text made of `parts` (the operands of +, CASE's results, COALESCE's and ISNULL's
    // arguments), as the parts' labels decide it: one that ignores accents, given explicitly, outranks a
    // column's and a literal's; one carried out of a derived table or sub-query meets only literals, variables
    // and its own name. Where no part ignores accents, or the result is no text, every label is let go.
    ExplicitCollation CombinedCollation(const std::vector<Emitted>& parts, const SqlType& result);
    // The collation texts `a` and `b` compare under in the comparison `op` (=, <, …): an explicit one over
    // the engine's; two explicit collations of different names raise the server's conflict error.
    std::string_view ComparedCollation(const Emitted& a, const Emitted& b, std::string_view op);
    // The one collation `value` compares under against each of `others` (IN, simple CASE); refused where
    // they differ, since the emitted SQL compares them all under one.
    std::string_view CollationAgainstAll(const Emitted& value, const std::vector<Emitted>& others);
    // The explicit collation the first `count` of a function's arguments compare under (CHARINDEX, PATINDEX,
    // REPLACE), their texts met two by two as a comparison meets them; empty where none names one.
    ExplicitCollation SearchedCollation(const std::vector<Emitted>& args, std::size_t count, std::string_view function);
    // The collation an ORDER BY or GROUP BY term of text orders under.
    std::string_view OrderedCollation(bool ignores_accents);
    Emitted EmitFunction(const Expr& e, const Scope* scope);
    // The functions that came with later versions of the server (IIF, CHOOSE, CONCAT, TRY_CAST …); nothing
    // for any other name.
    std::optional<Emitted> EmitLaterFunction(const Expr& e, const Scope* scope);
    Emitted EmitStringAgg(const Expr& e, const Scope* scope);
    Emitted EmitAggregate(const Expr& e, const Scope* scope, std::string_view name);
    Emitted EmitWindowFunction(const Expr& e, const Scope* scope);
    // PERCENTILE_CONT and PERCENTILE_DISC: a percentile of the partition's values in their WITHIN GROUP order.
    Emitted EmitPercentile(const Expr& e, const Scope* scope);
    std::string EmitOverClause(const CallClauses& clauses, const Scope* scope);
    // A table-valued function in FROM, its arguments read in `arguments_scope` (the sources on its left for APPLY,
    // else only the outer query's).
    std::string EmitTableFunction(const TableRef& ref, Scope& scope, const Scope* arguments_scope);
    Emitted EmitColumn(const Expr& e, const Scope* scope);
    Emitted EmitCompare(const std::string& op, const Emitted& a, const Emitted& b);
    // x op ANY (subquery) and x op ALL (subquery), as the comparison `op` of x with each value the subquery
    // gives: true, false, or unknown where no value decides it and a comparison with NULL is unknown.
    std::string EmitQuantifiedCompare(const Expr& e, const Scope* scope);
    // A step `a op b` of a chain with an exact operand (decimal, money): refuses & | ^, reads both sides
    // as the exact operators read them and gives the result's type; nothing when neither side is exact
    // or a datetime takes part.
    std::optional<SqlType> ExactOperands(char op, Emitted& a, Emitted& b);
    std::optional<Emitted> EmitExactCompare(const std::string& op, const Emitted& a, const Emitted& b);
    // `value` as an exact operand next to one of type `other`.
    Emitted AsExact(const Emitted& value, const SqlType& other);
    // `value` converted to `type` when that is exact, so every value of a CASE, COALESCE or UNION
    // carries the result's type; other types as they are.
    std::string Unified(const Emitted& value, const SqlType& type);
    // A run of binary operators down the left edge of `e` (a + b - c * d …), evaluated left to right:
    // native SQLite operators where they mean the same, else one tsql_arith call per hundred terms,
    // so neither the text nor SQLite's parser depth grows with more than the chain's own length.
    Emitted EmitChain(const Expr& e, const Scope* scope);
    // The terms of a chain of one logical operator (a OR b OR …) joined flat, in groups that keep
    // SQLite's expression tree shallow.
    std::string EmitLogicalChain(const Expr& e, const Scope* scope);
    // Values compared with one another (IN lists, BETWEEN, simple CASE), converted where their type
    // class differs to the type of highest precedence among them, so that SQLite's own IN, BETWEEN and
    // CASE compare them as the server does and each value is written once.
    std::vector<Emitted> CommonComparison(std::vector<Emitted> values);
    // One SELECT core: its SQL without ORDER BY and TOP, its result columns and their types, the ORDER BY of
    // `whole` when it is given (a query of one core), and whether an aggregate over its own rows makes it
    // one row.
    struct EmittedCore {
        std::string sql;
        std::vector<ado::ColumnInfo> columns;
        std::vector<SqlType> types;
        std::string order_by;
        bool aggregated = false;
        std::vector<ExplicitCollation> labels;  // as EmittedQuery::labels
    };
    EmittedCore EmitSelectCore(const SelectCore& core, Scope& scope, const std::vector<SqlType>* convert_to,
                               const Query* whole);
    // What TOP … WITH TIES ranks its rows by: the ORDER BY values as hidden columns of the block (none under
    // DISTINCT, which ranks its output columns), and the terms of the ranking window over those columns. The
    // ranking reads the values from the block's rows, so a value that is itself a window function ranks too.
    struct TiesRanking {
        std::string keys;   // ", value AS \"#key1\", …" for the block's select list
        std::string order;  // "\"#key1\" COLLATE … DESC, …"
    };
    std::string EmitOrderBy(const Query& query, const Scope& scope, const std::vector<ado::ColumnInfo>& columns,
                            const std::vector<SqlType>& types, const std::vector<std::string>& item_sql,
                            const std::vector<bool>& item_accents, TiesRanking* ranking);
    // SELECT blocks [begin, end) of `query` with their set operators; the whole query adds ORDER BY and paging.
    EmittedQuery EmitBlocks(const Query& query, std::size_t begin, std::size_t end,
                            const std::vector<SqlType>* convert_to, const Scope* outer);
    std::string EmitWith(const std::vector<CommonTable>& with, std::optional<int> max_recursion);
    std::string LevelColumn(const CommonTableRef& table, const Scope& scope);
    std::string TiesColumns(const SelectCore& core, const std::string& rank_terms);
    std::string EmitWithTies(const SelectCore& core, const std::string& body,
                             const std::vector<ado::ColumnInfo>& columns, const std::string& rank_terms,
                             const Scope& scope);
    void RefuseUnrunnable(const Query& query);
    std::string EmitPaging(const Query& query, const Scope* scope);
    std::string EmitTop(const SelectCore& core, const std::string& body, const Scope& scope,
                        std::size_t first_resolved);
    std::string EmitLimit(const Expr& top, bool percent, const std::string& body, const Scope& scope,
                          std::size_t first_resolved);
    // ROLLUP, CUBE and GROUPING SETS: the rows are read once for each grouping set (a CROSS JOIN with the
    // set numbers, appended to `from`), and each grouping expression reads as NULL in the sets without it.
    // Returns the set number column, the first term of GROUP BY.
    std::string EmitGroupingSets(const SelectCore& core, Scope& scope, std::string& from);
    // For a query that groups the rows of one table (see RowsOfOneTable) by the leading column of the
    // table's two-column primary key, reads only that column and MIN, MAX, COUNT or SUM of the source's
    // columns, and whose WHERE only bounds the key's second column with literals (at least one bound a
    // range): a condition to add to its WHERE that every row meets (the leading column among the codes the
    // key holds, which it never leaves NULL), so that SQLite finds the rows code by code through the key
    // and the groups come out in its order, instead of finding them through another index and sorting
    // them. A group's rows are read in the order of the second column, as through an index on it. Empty
    // for any other query, and in a stored definition (the table's key may be gone when it is read).
    std::string KeyGroupCondition(const SelectCore& core, const Scope& scope);
    // For a query of one table's column alone (SELECT TOP n c FROM t WHERE … GROUP BY c ORDER BY c [DESC], the
    // latest n days of a table of daily rows) whose WHERE only bounds that column with literals, the column
    // leading an index of the table: a FROM source to read in place of the table, under its alias, that
    // holds the first n values of the column in that order within the bounds (`where`, as emitted), each
    // once, as the index reads it first. SQLite finds them by n seeks on the index instead of reading every
    // row of the n values, and groups and orders only those. Empty for any other query, and in a stored
    // definition (the index may be gone when it is read).
    std::string DistinctStepsSource(const SelectCore& core, const Scope& scope, const Query* whole,
                                    const std::string& where);
    // The table `ref` reads its rows from, every column under its own name: a table named as it is, or a
    // derived table that adds values of their own names to each row of one table (SELECT *, expr AS name
    // FROM table, the way formula columns are added); null for anything else.
    const TableSchema* RowsOfOneTable(const TableRef& ref);
    // The table `name` stands for in this statement, as it was looked up; null for a view, a common table
    // or a name not looked up.
    const TableSchema* KnownTable(const ObjectName& name);
    // GROUPING(x): 1 where x is rolled up (NULL for its set), else 0; GROUPING_ID(a, b …): those bits.
    Emitted EmitGroupingFunction(const Expr& e, const Scope* scope);
    // A grouping expression as the select list, HAVING and ORDER BY read it under grouping sets.
    void RollUp(Emitted& value) const;
    // In a grouped query every column outside an aggregate must be one of the GROUP BY expressions
    // (SQLite would quietly take any row's value); `clause` names the place for the message.
    void CheckGrouped(const Expr& e, const Scope& scope, std::string_view clause);
    std::string Param(const vb::Variant& value);
    // The parameter that stands for the text literal `e` (see LiftTextLiterals).
    std::string LiteralParam(const Expr& e);
    // A parameter of its own bound to `value`, read as `reading` from the literal at `place` (-1: none).
    std::string OwnLiteralParam(const vb::Variant& value, std::int32_t place, LiteralReading reading);
    // The number `e` stands for when it is known before the statement runs: a numeric literal, its
    // negation, or a variable's current value; nothing otherwise (or for NULL).
    std::optional<double> KnownNumber(const Expr& e) const;
    std::string VariableParam(const std::string& name, SqlType* type);

    Session& session_;
    const Variables& variables_;
    std::vector<vb::Variant> params_;
    std::map<std::string, int> variable_params_;
    bool lift_text_literals_ = false;
    bool identity_function_ = false;
    // An accent-insensitive collation decided a comparison, and an explicit collation of some value was let go
    // by Value: both in one statement are refused, since the value let go may have been one that comparison
    // met, where the server would raise a conflict.
    bool accents_ignored_ = false;
    bool collation_dropped_ = false;
    // Who reads the labels of the values the one SELECT of the next query EmitQuery emits returns: the client
    // (see AnswerClient), or the query that reads a derived or common table; then the SELECTs that keep them.
    enum class LabelKeeper { None, Client, Reader };
    LabelKeeper next_labels_ = LabelKeeper::None;
    const SelectCore* answering_core_ = nullptr;
    std::vector<const SelectCore*> carrying_cores_;
    bool stored_definition_ = false;                         // see EmitStoredDefinition
    std::vector<std::vector<std::int32_t>> param_literals_;  // by parameter, as ParamLiterals gives them
    std::vector<LiteralReading> param_readings_;             // by parameter, as ParamReadings gives them
    std::optional<ListedNameTest> listed_name_;              // as LastListedNameTest gives it
    std::map<std::string, int> literal_params_;              // by a lifted literal's value: its parameter
    // The scope of every column resolved so far, in order (to tell correlated sub-queries).
    std::vector<const Scope*> resolved_in_;
    // The emitted GROUP BY expressions of the grouped query being emitted, or null.
    const std::vector<std::string>* grouping_ = nullptr;
    // Objects looked up during this statement, by upper-cased "database.name" (nothing: not found).
    std::map<std::string, FoundObject> objects_;
    // The common table expressions in reach, innermost last.
    std::vector<CommonTableRef> common_tables_;
    // Set while a recursive member is emitted: its block adds the recursion level of the rows it reads.
    const CommonTableRef* level_table_ = nullptr;
    int level_limit_ = 0;
    // Under ROLLUP, CUBE or GROUPING SETS, by each grouping expression's SQL: how the select list, HAVING and
    // ORDER BY read it and its GROUPING() value. Applied while rolled_up_on_ (not in WHERE nor aggregates).
    struct RolledUp {
        std::string value;
        std::string grouping;
    };
    std::map<std::string, RolledUp> rolled_up_;
    bool rolled_up_on_ = false;
    // The ORDER BY terms of the last block with TOP … WITH TIES, for its ranking window.
    std::string rank_terms_;
};

// Joins texts into one, sized once (the emitter's hot concatenations).
template <class... Parts>
std::string Cat(const Parts&... parts) {
    std::string out;
    out.reserve((std::string_view(parts).size() + ...));
    (out.append(std::string_view(parts)), ...);
    return out;
}

// An exact literal ("2.50", or digits past the bigint range) as the stored value of its own type.
Emitted ExactLiteral(std::string_view text);

// Whether `upper_name` is an aggregate function (COUNT, SUM, AVG, MIN, MAX, STDEV …).
bool IsAggregateName(std::string_view upper_name);
// Whether `e` holds an aggregate outside any sub-query.
bool HasAggregate(const Expr& e);
// Refuses a TOP or FETCH row count whose type is a decimal, money or float number, as the server does.
void CheckRowCountIsInteger(const SqlType& type);
// Refuses a function the engine does not know: a built-in of the server it does not run as "not supported",
// any other name as the server answers an unknown one.
[[noreturn]] void RefuseUnknownFunction(const std::string& upper_name);
// Refuses a date part a date or time of `type` has not (an hour of a date, a month of a time) in the date
// function `function` (upper case), as the server does for a typed value; a text is read as it stands.
void CheckDatePartOf(std::string_view function, std::string_view part, const SqlType& type);
// Whether `e` holds a function with OVER outside any sub-query.
bool HasWindowFunction(const Expr& e);
// Refuses a window function inside `e`, the argument or a term of a window function or an aggregate.
void RefuseNestedWindow(const Expr& e);

// A CASE, COALESCE or UNION value where the result took `type`, the highest precedence of them all: a
// value of another class (text among numbers, a number among datetimes) converts to it, failing as the
// server does; a value of the same class stays as it is.
Emitted ToMeetingType(const Emitted& value, const SqlType& type);

// A call of the SQLite function `name` with the arguments as written.
std::string Call(std::string_view name, std::initializer_list<std::string_view> args);
// The longest a text result that is not max runs: 8,000 bytes, 4,000 characters of a national text.
int TextResultLimit(const SqlType& type);
// `sql`, a text result of `type` that may run `longest` characters, cut to the type's length when it may run
// longer (a max type, length -1, is never cut).
std::string CutToLength(std::string sql, const SqlType& type, long longest);
// `value` converted to `type` by the runtime's conversion `function` (with a CONVERT style when given).
std::string Converted(const Emitted& value, const SqlType& type, std::string_view style = "NULL",
                      std::string_view function = names::kConvert);

// Quotes a name for SQLite ("a""b").
std::string QuoteName(std::string_view name);
// The quoted name result column `i` is emitted under ("#2" for one without a name).
std::string OutputName(const std::vector<ado::ColumnInfo>& columns, std::size_t i);
// The result columns of `q` as a source's columns, renamed by `names` when given (a derived or common table's
// column list); the server's errors for a count that differs, a missing or a repeated name of `owner`.
std::shared_ptr<std::vector<TableColumn>> NamedColumns(const EmittedQuery& q, const std::vector<std::string>& names,
                                                       const std::string& owner);
// Quotes a text literal for SQLite ('it''s').
std::string QuoteText(std::string_view text);
// The written form of a multi-part name, for messages ("dbo.T").
std::string WrittenName(const ObjectName& name);

}  // namespace qv::tsql
