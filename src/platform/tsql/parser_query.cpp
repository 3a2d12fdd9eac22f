// FROM sources and SELECT queries of the T-SQL parser: joins and APPLY, derived tables, table value
// constructors, table-valued functions, PIVOT/UNPIVOT, common table expressions, UNION/INTERSECT/EXCEPT,
// ORDER BY with OFFSET … FETCH, FOR XML/JSON and OPTION (…). Pure functions over one ParserState.
#include <algorithm>
#include <array>
#include <charconv>

#include "platform/tsql/errors.h"
#include "platform/tsql/parser_state.h"

namespace qv::tsql::detail {
namespace {

// The table hints of the older form written without WITH: t (NOLOCK).
constexpr std::array<std::string_view, 6> kBareHints = {"NOLOCK",   "READUNCOMMITTED", "ROWLOCK",
                                                        "HOLDLOCK", "TABLOCK",         "UPDLOCK"};

// The words of FOR XML / FOR JSON: modes and their options.
constexpr std::array<std::string_view, 17> kForWords = {"RAW",
                                                        "AUTO",
                                                        "EXPLICIT",
                                                        "PATH",
                                                        "TYPE",
                                                        "ROOT",
                                                        "ELEMENTS",
                                                        "XSINIL",
                                                        "ABSENT",
                                                        "BINARY",
                                                        "BASE64",
                                                        "XMLDATA",
                                                        "XMLSCHEMA",
                                                        "INCLUDE_NULL_VALUES",
                                                        "WITHOUT_ARRAY_WRAPPER",
                                                        "XML",
                                                        "JSON"};

// Reserved words that query hints of OPTION (…) use: HASH GROUP, MERGE UNION, TABLE HINT (t, INDEX (i)) …
constexpr std::array<std::string_view, 10> kHintReserved = {"ORDER", "MERGE", "JOIN",  "UNION", "GROUP",
                                                            "FOR",   "TABLE", "INDEX", "NULL",  "USE"};

bool OneOf(std::string_view upper, const auto& words) {
    return std::find(words.begin(), words.end(), upper) != words.end();
}

}  // namespace

// ---- FROM ------------------------------------------------------------------------------------------

std::string ParserState::ParseOptionalAlias() {
    if (AcceptKeyword("AS")) {
        const Token& t = Peek();
        if (t.kind == TokenKind::String) return TakeText();
        return ExpectName();
    }
    if (IsNameToken()) return TakeText();
    return {};
}

void ParserState::SkipTableHints() {
    // WITH (NOLOCK, INDEX(x) …) or the older (NOLOCK): hints change locking and access paths only.
    bool with = IsKeyword("WITH") && IsSymbol("(", 1);
    bool bare = IsSymbol("(") && Peek(1).kind == TokenKind::Name && OneOf(UpperAscii(Peek(1).text), kBareHints);
    if (!with && !bare) return;
    if (with) Next();
    Next();  // (
    int depth = 1;
    while (depth > 0) {
        if (AtEnd() || IsSymbol(";")) Fail();
        const Token& t = Next();
        if (t.kind == TokenKind::Symbol && t.text == "(") ++depth;
        if (t.kind == TokenKind::Symbol && t.text == ")") --depth;
    }
}

// A derived source's alias and its optional column names: AS d (a, b …).
void ParserState::ParseDerivedAlias(TableRef& ref) {
    ref.alias = ParseOptionalAlias();
    if (ref.alias.empty()) Fail();
    if (AcceptSymbol("(")) {
        do {
            ref.column_aliases.push_back(ExpectName());
        } while (AcceptSymbol(","));
        ExpectSymbol(")");
    }
}

TableRefPtr ParserState::ParseTablePrimary() {
    auto ref = std::make_unique<TableRef>();
    ref->pos = Peek().pos;
    if (IsSymbol("(")) {
        Next();
        EnterNesting();
        if (IsKeyword("VALUES")) {
            Next();
            ref->kind = TableRef::Kind::Values;
            do {
                ExpectSymbol("(");
                std::vector<ExprPtr> row;
                do {
                    row.push_back(ParseExpr());
                } while (AcceptSymbol(","));
                ExpectSymbol(")");
                ref->rows.push_back(std::move(row));
            } while (AcceptSymbol(","));
            ExpectSymbol(")");
            LeaveNesting();
            ParseDerivedAlias(*ref);
            return ref;
        }
        if (IsKeyword("SELECT") || (IsSymbol("(") && StartsQuery())) {
            ref->kind = TableRef::Kind::Derived;
            ref->query = std::make_unique<Query>(ParseQueryBody());
            ExpectSymbol(")");
            LeaveNesting();
            ParseDerivedAlias(*ref);
            return ref;
        }
        TableRefPtr inner = ParseTableSource();
        ExpectSymbol(")");
        LeaveNesting();
        return inner;
    }
    ref->name = ParseObjectName();
    if (IsSymbol("(") && !(Peek(1).kind == TokenKind::Name && OneOf(UpperAscii(Peek(1).text), kBareHints))) {
        // A table-valued function: name (arguments) [AS] alias [(columns)].
        Next();
        ref->kind = TableRef::Kind::Function;
        EnterNesting();
        if (!IsSymbol(")")) {
            do {
                ref->arguments.push_back(ParseExpr());
            } while (AcceptSymbol(","));
        }
        ExpectSymbol(")");
        LeaveNesting();
        SkipTableHints();  // also OPENJSON's WITH (column definitions)
        ref->alias = ParseOptionalAlias();
        if (!ref->alias.empty() && AcceptSymbol("(")) {
            do {
                ref->column_aliases.push_back(ExpectName());
            } while (AcceptSymbol(","));
            ExpectSymbol(")");
        }
        return ref;
    }
    if (IsKeyword("TABLESAMPLE")) RefuseUnsupported("TABLESAMPLE");
    SkipTableHints();
    ref->alias = ParseOptionalAlias();
    if (IsKeyword("TABLESAMPLE")) RefuseUnsupported("TABLESAMPLE");
    SkipTableHints();
    return ref;
}

// source PIVOT (agg(value) FOR column IN ([a] …)) [AS] alias, or UNPIVOT (value FOR name IN ([a] …)) alias.
TableRefPtr ParserState::ParsePivot(TableRefPtr source) {
    auto ref = std::make_unique<TableRef>();
    ref->kind = TableRef::Kind::Pivot;
    ref->pos = Peek().pos;
    ref->pivot = std::make_unique<PivotSpec>();
    PivotSpec& spec = *ref->pivot;
    spec.unpivot = IsKeyword("UNPIVOT");
    Next();
    ExpectSymbol("(");
    if (spec.unpivot) {
        spec.value_column = ExpectName();
    } else {
        const Token& t = Peek();
        if (t.kind != TokenKind::Name || !IsSymbol("(", 1)) Fail();
        spec.aggregate = ParseExpr();
        if (spec.aggregate->kind != ExprKind::Function) FailAt(t);
    }
    ExpectKeyword("FOR");
    spec.for_column = ExpectName();
    ExpectKeyword("IN");
    ExpectSymbol("(");
    do {
        spec.values.push_back(ExpectName());
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
    ExpectSymbol(")");
    ref->alias = ParseOptionalAlias();
    if (ref->alias.empty()) Fail();
    ref->left = std::move(source);
    return ref;
}

TableRefPtr ParserState::ParseTableSource() {
    TableRefPtr left = ParseTablePrimary();
    while (true) {
        if (IsKeyword("PIVOT") || IsKeyword("UNPIVOT")) {
            left = ParsePivot(std::move(left));
            continue;
        }
        JoinKind kind;
        std::uint32_t pos = Peek().pos;
        bool apply = false;
        if (IsKeyword("CROSS") && IsKeyword("APPLY", 1)) {
            kind = JoinKind::CrossApply;
            apply = true;
        } else if (IsKeyword("OUTER") && IsKeyword("APPLY", 1)) {
            kind = JoinKind::OuterApply;
            apply = true;
        } else if (AcceptKeyword("CROSS")) {
            kind = JoinKind::Cross;
        } else if (AcceptKeyword("INNER")) {
            kind = JoinKind::Inner;
        } else if (IsKeyword("JOIN")) {
            kind = JoinKind::Inner;
        } else if (AcceptKeyword("LEFT")) {
            kind = JoinKind::Left;
            AcceptKeyword("OUTER");
        } else if (AcceptKeyword("RIGHT")) {
            kind = JoinKind::Right;
            AcceptKeyword("OUTER");
        } else if (AcceptKeyword("FULL")) {
            kind = JoinKind::Full;
            AcceptKeyword("OUTER");
        } else {
            return left;
        }
        if (apply) {
            Next();
            Next();
        } else {
            // A join hint chooses the server's join algorithm only.
            if (kind != JoinKind::Cross &&
                (IsKeyword("HASH") || IsKeyword("MERGE") || IsKeyword("LOOP") || IsKeyword("REMOTE")) &&
                IsKeyword("JOIN", 1))
                Next();
            ExpectKeyword("JOIN");
        }
        auto join = std::make_unique<TableRef>();
        join->kind = TableRef::Kind::Join;
        join->join = kind;
        join->pos = pos;
        join->left = std::move(left);
        EnterNesting();
        join->right = ParseTablePrimary();
        while (IsKeyword("PIVOT") || IsKeyword("UNPIVOT")) join->right = ParsePivot(std::move(join->right));
        LeaveNesting();
        if (kind != JoinKind::Cross && !apply) {
            ExpectKeyword("ON");
            join->on = ParseExpr();
        }
        left = std::move(join);
    }
}

std::vector<TableRefPtr> ParserState::ParseFromList() {
    std::vector<TableRefPtr> list;
    do {
        list.push_back(ParseTableSource());
    } while (AcceptSymbol(","));
    return list;
}

// ---- SELECT ----------------------------------------------------------------------------------------

void ParserState::ParseSelectItems(SelectCore& core) {
    do {
        SelectItem item;
        const Token& t = Peek();
        if (IsSymbol("*")) {
            item.expr = MakeExpr(ExprKind::Star, Next().pos);
        } else if (t.kind == TokenKind::Variable && (IsSymbol("=", 1) || IsCompoundAssignment(1))) {
            item.variable = t.text;
            ExprPtr target = VariableExpr(t.text, t.pos);
            Next();
            const std::string op = ExpectAssignment();
            item.expr = CompoundAssignedValue(op, std::move(target), ParseExpr());
        } else if ((t.kind == TokenKind::String || IsNameToken()) && IsSymbol("=", 1)) {
            item.alias = t.text;
            Next();
            Next();
            item.expr = ParseExpr();
        } else {
            item.expr = ParseExpr();
            item.alias = ParseOptionalAlias();
            if (item.alias.empty() && Peek().kind == TokenKind::String) item.alias = Next().text;
        }
        core.items.push_back(std::move(item));
    } while (AcceptSymbol(","));
}

namespace {

// Every set of `a` joined with every set of `b`: GROUP BY a, b and the composite element (a, b).
GroupingSets CrossProduct(const GroupingSets& a, const GroupingSets& b) {
    GroupingSets out;
    for (const auto& left : a)
        for (const auto& right : b) {
            out.push_back(left);
            out.back().insert(out.back().end(), right.begin(), right.end());
        }
    return out;
}

// ROLLUP (a, b, c): (a, b, c), (a, b), (a), (). CUBE (a, b): every combination, the whole first.
// GROUPING SETS: each element's sets in turn.
GroupingSets Expand(std::string_view extension, const std::vector<GroupingSets>& elements) {
    GroupingSets out;
    const std::size_t n = elements.size();
    if (extension == "GROUPING SETS") {
        for (const auto& sets : elements) out.insert(out.end(), sets.begin(), sets.end());
        return out;
    }
    const bool cube = extension == "CUBE";
    const std::size_t count = cube ? std::size_t{1} << n : n + 1;
    for (std::size_t k = count; k-- > 0;) {
        GroupingSets sets{{}};
        for (std::size_t i = 0; i < n; ++i)
            if (cube ? (k >> (n - 1 - i)) & 1 : i < k) sets = CrossProduct(sets, elements[i]);
        out.insert(out.end(), sets.begin(), sets.end());
    }
    return out;
}

}  // namespace

bool ParserState::AtGroupingExtension() {
    return ((IsKeyword("ROLLUP") || IsKeyword("CUBE")) && IsSymbol("(", 1)) ||
           (IsKeyword("GROUPING") && IsKeyword("SETS", 1));
}

// An expression, a parenthesised list (its elements' sets joined: one composite set, or () for none),
// or ROLLUP / CUBE / GROUPING SETS.
GroupingSets ParserState::ParseGroupingElement(SelectCore& core) {
    if (AtGroupingExtension()) return ParseGroupingExtension(core);
    if (IsSymbol("(")) return ParseParenthesisedSets(core);
    core.group_by.push_back(ParseExpr());
    return {{core.group_by.size() - 1}};
}

GroupingSets ParserState::ParseParenthesisedSets(SelectCore& core) {
    EnterNesting();
    ExpectSymbol("(");
    GroupingSets sets{{}};
    if (!IsSymbol(")")) {
        do {
            sets = CrossProduct(sets, ParseGroupingElement(core));
        } while (AcceptSymbol(","));
    }
    ExpectSymbol(")");
    LeaveNesting();
    return sets;
}

GroupingSets ParserState::ParseGroupingExtension(SelectCore& core) {
    std::string extension = UpperAscii(TakeText());
    if (extension == "GROUPING") {
        Next();
        extension = "GROUPING SETS";
    }
    core.grouping_extension = extension;
    EnterNesting();
    ExpectSymbol("(");
    std::vector<GroupingSets> elements;
    do {
        elements.push_back(ParseGroupingElement(core));
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
    LeaveNesting();
    return Expand(extension, elements);
}

void ParserState::ParseGroupBy(SelectCore& core) {
    AcceptKeyword("ALL");
    GroupingSets sets{{}};
    do {
        // Outside ROLLUP, CUBE and GROUPING SETS a parenthesis opens an expression, not a composite element.
        if (AtGroupingExtension()) {
            sets = CrossProduct(sets, ParseGroupingExtension(core));
        } else {
            core.group_by.push_back(ParseExpr());
            sets = CrossProduct(sets, {{core.group_by.size() - 1}});
        }
    } while (AcceptSymbol(","));
    if (IsKeyword("WITH") && (IsKeyword("ROLLUP", 1) || IsKeyword("CUBE", 1))) {
        Next();
        core.grouping_extension = UpperAscii(TakeText());
        std::vector<GroupingSets> elements;
        for (std::size_t i = 0; i < core.group_by.size(); ++i) elements.push_back({{i}});
        sets = Expand(core.grouping_extension, elements);
    }
    if (!core.grouping_extension.empty()) core.grouping_sets = std::move(sets);
}

SelectCore ParserState::ParseSelectCore() {
    SelectCore core;
    core.pos = Peek().pos;
    ExpectKeyword("SELECT");
    if (AcceptKeyword("DISTINCT")) {
        core.distinct = true;
    } else {
        AcceptKeyword("ALL");
    }
    if (AcceptKeyword("TOP")) {
        if (IsSymbol("(")) {
            Next();
            core.top = ParseExpr();
            ExpectSymbol(")");
        } else {
            const Token& n = Peek();
            if (n.kind != TokenKind::Integer && n.kind != TokenKind::Number && n.kind != TokenKind::Variable) Fail();
            core.top = ParsePrimary();
        }
        if (AcceptKeyword("PERCENT")) core.top_percent = true;
        if (IsKeyword("WITH") && IsKeyword("TIES", 1)) {
            Next();
            Next();
            core.top_with_ties = true;
        }
    }
    ParseSelectItems(core);
    if (AcceptKeyword("INTO")) core.into = ParseObjectName();
    if (AcceptKeyword("FROM")) core.from = ParseFromList();
    if (AcceptKeyword("WHERE")) core.where = ParseExpr();
    if (IsKeyword("GROUP")) {
        Next();
        ExpectKeyword("BY");
        ParseGroupBy(core);
    }
    if (AcceptKeyword("HAVING")) core.having = ParseExpr();
    return core;
}

// Whether the tokens after an opening parenthesis start a query: SELECT, or more parentheses around one.
bool ParserState::StartsQuery() const {
    std::size_t ahead = 0;
    while (IsSymbol("(", ahead)) ++ahead;
    return IsKeyword("SELECT", ahead);
}

// A SELECT block that reads the whole of `inner` as SELECT * FROM (inner).
SelectCore ParserState::WrapQuery(Query inner, std::uint32_t pos) {
    SelectCore core;
    core.pos = pos;
    SelectItem star;
    star.expr = MakeExpr(ExprKind::Star, pos);
    core.items.push_back(std::move(star));
    auto derived = std::make_unique<TableRef>();
    derived->kind = TableRef::Kind::Derived;
    derived->query = std::make_unique<Query>(std::move(inner));
    derived->alias = kWrappedQueryAlias;
    derived->pos = pos;
    core.from.push_back(std::move(derived));
    return core;
}

SelectCore ParserState::ParseQueryTerm() {
    if (!IsSymbol("(")) return ParseSelectCore();
    // ( query ): one plain SELECT stands for itself; anything else reads as SELECT * FROM (query).
    std::uint32_t pos = Next().pos;
    EnterNesting();
    Query inner = ParseQueryBody();
    LeaveNesting();
    ExpectSymbol(")");
    if (inner.cores.size() == 1 && inner.order_by.empty() && !inner.offset && inner.for_clause.empty())
        return std::move(inner.cores[0]);
    return WrapQuery(std::move(inner), pos);
}

// FOR XML … / FOR JSON … / FOR BROWSE: the mode and its options, each word with an optional ('name').
void ParserState::ParseForClause(Query& query) {
    Next();  // FOR
    if (AcceptKeyword("BROWSE")) {
        query.for_clause = "BROWSE";
        return;
    }
    if (!IsKeyword("XML") && !IsKeyword("JSON")) Fail();
    query.for_clause = UpperAscii(TakeText());
    do {
        if (Peek().kind != TokenKind::Name || !OneOf(UpperAscii(Peek().text), kForWords)) Fail();
        Next();
        if (AcceptSymbol("(")) {
            if (Peek().kind != TokenKind::String && Peek().kind != TokenKind::NString) Fail();
            Next();
            ExpectSymbol(")");
        }
        // ELEMENTS XSINIL, BINARY BASE64: a second word of one option.
        if (Peek().kind == TokenKind::Name && (IsKeyword("XSINIL") || IsKeyword("ABSENT") || IsKeyword("BASE64")))
            Next();
    } while (AcceptSymbol(","));
}

// OPTION (hint, …): MAXRECURSION n is kept; the other query hints only steer the server's plan.
void ParserState::ParseOptionClause(Query& query) {
    Next();  // OPTION
    ExpectSymbol("(");
    do {
        if (IsKeyword("MAXRECURSION")) {
            Next();
            const Token& n = Peek();
            int value = 0;
            auto [end, error] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), value);
            if (n.kind != TokenKind::Integer || error != std::errc() || end != n.text.data() + n.text.size() ||
                value > 32767)
                Fail();
            Next();
            query.max_recursion = value;
            continue;
        }
        // Any other hint: words, numbers, texts, variables, = and parenthesised groups of them.
        int depth = 0;
        bool any = false;
        while (true) {
            const Token& t = Peek();
            bool word = t.kind == TokenKind::QuotedName ||
                        (t.kind == TokenKind::Name && (!t.reserved || OneOf(UpperAscii(t.text), kHintReserved)));
            bool value = t.kind == TokenKind::Integer || t.kind == TokenKind::Number || t.kind == TokenKind::String ||
                         t.kind == TokenKind::NString || t.kind == TokenKind::Variable;
            if (word || value || IsSymbol("=") || IsSymbol(".") || (depth > 0 && IsSymbol(","))) {
                Next();
            } else if (IsSymbol("(")) {
                EnterNesting();
                ++depth;
                Next();
            } else if (IsSymbol(")") && depth > 0) {
                LeaveNesting();
                --depth;
                Next();
            } else {
                break;
            }
            any = true;
        }
        if (!any) Fail();
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
}

Query ParserState::ParseQueryBody() {
    Query query;
    EnterNesting();
    query.cores.push_back(ParseQueryTerm());
    bool intersect = false, other = false;
    while (IsKeyword("UNION") || IsKeyword("INTERSECT") || IsKeyword("EXCEPT")) {
        SetOperator op = IsKeyword("INTERSECT") ? SetOperator::Intersect
                         : IsKeyword("EXCEPT")  ? SetOperator::Except
                                                : SetOperator::Union;
        Next();
        if (op == SetOperator::Union && AcceptKeyword("ALL")) op = SetOperator::UnionAll;
        (op == SetOperator::Intersect ? intersect : other) = true;
        query.operators.push_back(op);
        query.cores.push_back(ParseQueryTerm());
    }
    if (intersect && other) {
        // INTERSECT binds before UNION and EXCEPT: each run of INTERSECTs becomes one block.
        std::vector<SelectCore> cores;
        std::vector<SetOperator> operators;
        std::size_t i = 0;
        while (i < query.cores.size()) {
            std::size_t j = i;
            while (j < query.operators.size() && query.operators[j] == SetOperator::Intersect) ++j;
            if (j == i) {
                cores.push_back(std::move(query.cores[i]));
            } else {
                Query run;
                std::uint32_t pos = query.cores[i].pos;
                for (std::size_t k = i; k <= j; ++k) run.cores.push_back(std::move(query.cores[k]));
                run.operators.assign(j - i, SetOperator::Intersect);
                cores.push_back(WrapQuery(std::move(run), pos));
            }
            if (j < query.operators.size()) operators.push_back(query.operators[j]);
            i = j + 1;
        }
        query.cores = std::move(cores);
        query.operators = std::move(operators);
    }
    if (IsKeyword("ORDER")) {
        Next();
        ExpectKeyword("BY");
        query.order_by = ParseOrderList();
        if (AcceptKeyword("OFFSET")) {
            query.offset = ParseExpr();
            if (!AcceptKeyword("ROWS")) ExpectKeyword("ROW");
            if (AcceptKeyword("FETCH")) {
                if (!AcceptKeyword("NEXT")) ExpectKeyword("FIRST");
                query.fetch = ParseExpr();
                if (!AcceptKeyword("ROWS")) ExpectKeyword("ROW");
                ExpectKeyword("ONLY");
            }
        }
    }
    if (IsKeyword("FOR")) ParseForClause(query);
    if (IsKeyword("OPTION")) ParseOptionClause(query);
    LeaveNesting();
    return query;
}

std::vector<OrderItem> ParserState::ParseOrderList() {
    std::vector<OrderItem> list;
    do {
        OrderItem item;
        item.expr = ParseExpr();
        if (AcceptKeyword("DESC")) {
            item.descending = true;
        } else {
            AcceptKeyword("ASC");
        }
        list.push_back(std::move(item));
    } while (AcceptSymbol(","));
    return list;
}

Query ParserState::ParseStatementQuery() {
    return ParseQueryAfter(ParseCommonTables());
}

Query ParserState::ParseQueryAfter(std::vector<CommonTable> with) {
    if (!with.empty() && !IsKeyword("SELECT") && !(IsSymbol("(") && StartsQuery())) Fail();
    Query query = ParseQueryBody();
    query.with = std::move(with);
    return query;
}

std::vector<CommonTable> ParserState::ParseCommonTables() {
    std::vector<CommonTable> with;
    if (AcceptKeyword("WITH")) {
        do {
            CommonTable cte;
            cte.pos = Peek().pos;
            cte.name = ExpectName();
            if (AcceptSymbol("(")) {
                do {
                    cte.columns.push_back(ExpectName());
                } while (AcceptSymbol(","));
                ExpectSymbol(")");
            }
            ExpectKeyword("AS");
            ExpectSymbol("(");
            EnterNesting();
            cte.query = std::make_unique<Query>(ParseQueryBody());
            LeaveNesting();
            ExpectSymbol(")");
            with.push_back(std::move(cte));
        } while (AcceptSymbol(","));
    }
    return with;
}

}  // namespace qv::tsql::detail
