// Emits the clauses around the SELECT blocks of a query: common table expressions (also recursive, with
// the server's recursion limit), UNION/INTERSECT/EXCEPT, OFFSET … FETCH, TOP … WITH TIES through a ranking
// window, CROSS/OUTER APPLY, ROLLUP / CUBE / GROUPING SETS, and the ORDER BY rule of nested queries.
// One Emitter per statement; not shared between threads.
#include <utility>

#include <fmt/format.h>

#include "platform/tsql/emitter.h"
#include "platform/tsql/errors.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/types.h"

namespace qv::tsql {
namespace {

constexpr int kDefaultMaxRecursion = 100;
constexpr std::string_view kLevelColumn = "\"#level\"";
constexpr std::string_view kRankColumn = "\"#rank\"";
constexpr std::string_view kCountColumn = "\"#count\"";
constexpr std::string_view kSetsTable = "\"#sets\"";
constexpr std::string_view kSetColumn = "\"#set\"";

std::string_view SetOperatorSql(SetOperator op) {
    switch (op) {
        case SetOperator::Union: return " UNION ";
        case SetOperator::UnionAll: return " UNION ALL ";
        case SetOperator::Intersect: return " INTERSECT ";
        case SetOperator::Except: return " EXCEPT ";
    }
    return {};
}

// Whether a FROM source (through its joins) names `table` without a qualifier.
bool ReadsTable(const TableRef& ref, const std::string& table) {
    switch (ref.kind) {
        case TableRef::Kind::Named:
            return ref.name.database.empty() && ref.name.schema.empty() && SameName(ref.name.name, table);
        case TableRef::Kind::Join: return ReadsTable(*ref.left, table) || ReadsTable(*ref.right, table);
        case TableRef::Kind::Pivot: return ReadsTable(*ref.left, table);
        default: return false;
    }
}

bool ReadsTable(const SelectCore& core, const std::string& table) {
    for (const TableRefPtr& ref : core.from)
        if (ReadsTable(*ref, table)) return true;
    return false;
}

bool HasOuterJoin(const TableRef& ref) {
    if (ref.kind == TableRef::Kind::Pivot) return HasOuterJoin(*ref.left);
    if (ref.kind != TableRef::Kind::Join) return false;
    return ref.join == JoinKind::Left || ref.join == JoinKind::Right || ref.join == JoinKind::Full ||
           HasOuterJoin(*ref.left) || HasOuterJoin(*ref.right);
}

// The server's refusals of what a recursive member may not hold.
void CheckRecursiveMember(const SelectCore& core, const std::string& name) {
    auto refuse = [&](std::string_view what) {
        Refuse(fmt::format("{} not allowed in the recursive part of a recursive common table expression '{}'.", what,
                           name));
    };
    if (core.distinct) refuse("DISTINCT operator is");
    if (core.top) refuse("The TOP or OFFSET operator is");
    if (!core.group_by.empty() || core.having) refuse("GROUP BY, HAVING, or aggregate functions are");
    for (const SelectItem& item : core.items)
        if (HasAggregate(*item.expr)) refuse("GROUP BY, HAVING, or aggregate functions are");
    for (const TableRefPtr& ref : core.from)
        if (HasOuterJoin(*ref)) refuse("Outer join is");
}

// Whether a recursive member's column may join the anchor's: the same type (and size for decimal).
bool SameRecursiveType(const SqlType& anchor, const SqlType& member) {
    if (anchor.kind == TypeKind::Unknown || member.kind == TypeKind::Unknown) return true;
    if (anchor.kind != member.kind) return false;
    // Texts of one kind differ by their length too (varchar(10) is not varchar(11)).
    if (ClassOf(anchor) == TypeClass::Text) return anchor.length == member.length;
    return anchor.kind != TypeKind::Decimal || (anchor.precision == member.precision && anchor.scale == member.scale);
}

}  // namespace

// The result columns of a query renamed by an explicit column list (a common table's or a derived table's).
std::shared_ptr<std::vector<TableColumn>> NamedColumns(const EmittedQuery& q, const std::vector<std::string>& names,
                                                       const std::string& owner) {
    if (!names.empty() && names.size() < q.columns.size())
        Refuse(fmt::format("'{}' has more columns than were specified in the column list.", owner));
    if (!names.empty() && names.size() > q.columns.size())
        Refuse(fmt::format("'{}' has fewer columns than were specified in the column list.", owner));
    auto columns = std::make_shared<std::vector<TableColumn>>();
    for (std::size_t i = 0; i < q.columns.size(); ++i) {
        TableColumn c;
        c.name = names.empty() ? q.columns[i].name : names[i];
        if (c.name.empty() && owner == kWrappedQueryAlias) c.name = Cat("#", std::to_string(i + 1));
        if (c.name.empty()) Refuse(fmt::format("No column name was specified for column {} of '{}'.", i + 1, owner));
        for (const TableColumn& other : *columns)
            if (SameName(other.name, c.name))
                Refuse(fmt::format("The column '{}' was specified multiple times for '{}'.", c.name, owner));
        c.type = q.types[i];
        columns->push_back(std::move(c));
    }
    return columns;
}

std::string OutputName(const std::vector<ado::ColumnInfo>& columns, std::size_t i) {
    return QuoteName(columns[i].name.empty() ? Cat("#", std::to_string(i + 1)) : columns[i].name);
}

EmittedQuery Emitter::EmitNestedQuery(const Query& query, const Scope* outer) {
    if (query.cores[0].into) Refuse("Incorrect syntax near the keyword 'INTO'.");
    if (!query.order_by.empty() && !query.offset && query.for_clause != "XML") {
        bool top = query.cores.size() == 1 && query.cores[0].top;
        if (!top)
            Refuse(
                "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, and common "
                "table expressions, unless TOP, OFFSET or FOR XML is also specified.");
    }
    return EmitQuery(query, nullptr, outer);
}

EmittedQuery Emitter::EmitReadQuery(const Query& query, const Scope* outer) {
    next_labels_ = LabelKeeper::Reader;
    EmittedQuery out = EmitNestedQuery(query, outer);
    out.labels.resize(out.columns.size());
    return out;
}

// The forms the parser reads for a real server that SQLite cannot run with their meaning.
void Emitter::RefuseUnrunnable(const Query& query) {
    if (!query.for_clause.empty()) RefuseUnsupported(Cat("FOR ", query.for_clause));
    for (const SelectCore& core : query.cores) {
        if (core.top && query.offset) Refuse("A TOP can not be used in the same query or sub-query as a OFFSET.");
        if (core.top_with_ties && (query.cores.size() > 1 || query.order_by.empty()))
            Refuse("The TOP N WITH TIES clause is not allowed without a corresponding ORDER BY clause.");
    }
}

// OFFSET n ROWS [FETCH NEXT m ROWS ONLY] as LIMIT m OFFSET n.
std::string Emitter::EmitPaging(const Query& query, const Scope* scope) {
    if (!query.offset) return {};
    Emitted offset = Value(*query.offset, scope);
    if (IsFractionalNumber(offset.type)) Refuse("The number of rows provided for a OFFSET clause must be an integer.");
    if (auto n = KnownNumber(*query.offset); n && *n < 0)
        Refuse("The offset specified in a OFFSET clause may not be negative.");
    if (!query.fetch) return Cat(" LIMIT -1 OFFSET ", offset.sql);
    Emitted fetch = Value(*query.fetch, scope);
    CheckRowCountIsInteger(fetch.type);
    if (auto n = KnownNumber(*query.fetch); n && *n <= 0)
        Refuse("The number of rows provided for a FETCH clause must be greater then zero.");
    return Cat(" LIMIT ", fetch.sql, " OFFSET ", offset.sql);
}

EmittedQuery Emitter::EmitQuery(const Query& query, const std::vector<SqlType>* convert_to, const Scope* outer) {
    RefuseUnrunnable(query);
    const LabelKeeper keeper = std::exchange(next_labels_, LabelKeeper::None);
    if (keeper == LabelKeeper::Client && !convert_to && query.cores.size() == 1) answering_core_ = &query.cores[0];
    if (keeper == LabelKeeper::Reader && !convert_to && query.cores.size() == 1)
        carrying_cores_.push_back(&query.cores[0]);
    const std::size_t known = common_tables_.size();
    std::string with = EmitWith(query.with, query.max_recursion);
    EmittedQuery out = EmitBlocks(query, 0, query.cores.size(), convert_to, outer);
    common_tables_.resize(known);
    if (!with.empty()) out.sql = Cat(with, " ", out.sql);
    return out;
}

EmittedQuery Emitter::EmitBlocks(const Query& query, std::size_t begin, std::size_t end,
                                 const std::vector<SqlType>* convert_to, const Scope* outer) {
    EmittedQuery out;
    struct Part {
        std::string sql;
        std::vector<SqlType> types;
        std::vector<std::string> names;  // the result column names as emitted, quoted
    };
    std::vector<Part> parts;
    const bool whole = begin == 0 && end == query.cores.size();
    const bool compound = end - begin > 1;
    for (std::size_t i = begin; i < end; ++i) {
        const SelectCore& core = query.cores[i];
        // Only the first query of a statement's UNION, EXCEPT or INTERSECT names a new table.
        if (core.into && i > 0) Refuse("Incorrect syntax near the keyword 'INTO'.");
        Scope scope;
        scope.parent = outer;
        std::size_t first_resolved = resolved_in_.size();
        const bool alone = !compound && whole;
        EmittedCore emitted = EmitSelectCore(core, scope, convert_to, alone ? &query : nullptr);
        std::vector<ado::ColumnInfo>& columns = emitted.columns;
        std::vector<SqlType>& types = emitted.types;
        const std::string& body = emitted.sql;
        const std::string& order_by = emitted.order_by;
        const bool aggregated = emitted.aggregated;
        const std::string rank_terms = std::move(rank_terms_);
        std::string top = EmitTop(core, body, scope, first_resolved);
        if (!compound) {
            const bool top_one = core.top && !core.top_percent && core.top->kind == ExprKind::Integer &&
                                 (core.top->text == "0" || core.top->text == "1");
            out.one_row = (core.from.empty() && core.group_by.empty()) || top_one || aggregated;
            out.sql = core.top_with_ties ? EmitWithTies(core, body, columns, rank_terms, scope)
                                         : Cat(body, order_by, top, whole ? EmitPaging(query, &scope) : "");
            out.columns = std::move(columns);
            out.types = std::move(types);
            out.labels = std::move(emitted.labels);
            return out;
        }
        if (i == begin) {
            out.columns = columns;
            out.types = types;
        } else {
            if (columns.size() != out.columns.size())
                Refuse(
                    "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number of "
                    "expressions in their target lists.");
            for (std::size_t c = 0; c < types.size(); ++c) {
                out.types[c] = Dominant(out.types[c], types[c]);
                ado::ColumnInfo widened;
                widened.name = out.columns[c].name;
                DescribeColumn(out.types[c], widened);
                out.columns[c] = std::move(widened);
            }
        }
        Part part{top.empty() ? body : fmt::format("SELECT * FROM ({}{})", body, top), std::move(types), {}};
        for (std::size_t c = 0; c < columns.size(); ++c) part.names.push_back(OutputName(columns, c));
        parts.push_back(std::move(part));
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out.sql += SetOperatorSql(query.operators[begin + i - 1]);
        // Exact columns take the combined type in every query, so equal values are equal rows.
        std::string converted;
        bool any = false;
        for (std::size_t c = 0; c < out.types.size(); ++c) {
            const std::string& name = parts[i].names[c];
            const std::string value =
                Unified(ToMeetingType(Emitted{name, parts[i].types[c]}, out.types[c]), out.types[c]);
            any = any || value != name;
            converted += Cat(c ? ", " : "", value, " AS ", name);
        }
        out.sql += any ? Cat("SELECT ", converted, " FROM (", parts[i].sql, ")") : parts[i].sql;
    }
    if (whole) {
        // ORDER BY of a UNION names result columns or positions.
        Scope none;
        std::vector<std::string> no_items;
        out.sql += EmitOrderBy(query, none, out.columns, out.types, no_items, {}, nullptr);
        out.sql += EmitPaging(query, outer);
    }
    return out;
}

// WITH RECURSIVE "name" (columns) AS (…), …: each common table is known to the queries after it. A recursive
// one carries its recursion level in a last column, and its recursive members fail past the limit.
std::string Emitter::EmitWith(const std::vector<CommonTable>& with, std::optional<int> max_recursion) {
    if (with.empty()) return {};
    const int limit = max_recursion.value_or(kDefaultMaxRecursion);
    std::string sql = "WITH RECURSIVE ";
    for (std::size_t i = 0; i < with.size(); ++i) {
        const CommonTable& cte = with[i];
        for (std::size_t j = 0; j < i; ++j)
            if (SameName(with[j].name, cte.name))
                Refuse(fmt::format("Duplicate common table expression name '{}' was specified.", cte.name));
        const Query& q = *cte.query;
        std::size_t first_recursive = q.cores.size();
        for (std::size_t k = 0; k < q.cores.size() && first_recursive == q.cores.size(); ++k)
            if (ReadsTable(q.cores[k], cte.name)) first_recursive = k;
        CommonTableRef ref;
        ref.name = cte.name;
        ref.sql_name = QuoteName(Cat("cte ", std::to_string(common_tables_.size()), " ", cte.name));
        std::string body;
        std::string column_list;
        if (first_recursive == q.cores.size()) {
            EmittedQuery anchor = EmitReadQuery(q, nullptr);
            ref.columns = NamedColumns(anchor, cte.columns, cte.name);
            ref.labels = std::move(anchor.labels);
            body = anchor.sql;
            common_tables_.push_back(ref);
        } else {
            if (first_recursive == 0)
                Refuse(fmt::format("No anchor member was specified for recursive query \"{}\".", cte.name));
            for (std::size_t k = first_recursive - 1; k < q.operators.size(); ++k)
                if (q.operators[k] != SetOperator::UnionAll)
                    Refuse(fmt::format(
                        "Recursive common table expression '{}' does not contain a top-level UNION ALL operator.",
                        cte.name));
            if (!q.order_by.empty() || q.offset)
                Refuse(
                    "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, and "
                    "common table expressions, unless TOP, OFFSET or FOR XML is also specified.");
            EmittedQuery anchor = EmitBlocks(q, 0, first_recursive, nullptr, nullptr);
            ref.columns = NamedColumns(anchor, cte.columns, cte.name);
            common_tables_.push_back(ref);
            body = limit > 0 ? Cat("SELECT *, 0 AS ", kLevelColumn, " FROM (", anchor.sql, ")") : anchor.sql;
            for (std::size_t k = first_recursive; k < q.cores.size(); ++k) {
                if (limit > 0) {
                    level_table_ = &common_tables_.back();
                    level_limit_ = limit;
                }
                CheckRecursiveMember(q.cores[k], cte.name);
                EmittedQuery member = EmitBlocks(q, k, k + 1, nullptr, nullptr);
                level_table_ = nullptr;
                if (member.columns.size() != anchor.columns.size())
                    Refuse(
                        "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number "
                        "of expressions in their target lists.");
                for (std::size_t c = 0; c < member.types.size(); ++c)
                    if (!SameRecursiveType(anchor.types[c], member.types[c]))
                        Refuse(
                            fmt::format("Types don't match between the anchor and the recursive part in column "
                                        "\"{}\" of recursive query \"{}\".",
                                        (*ref.columns)[c].name, cte.name));
                body += Cat(" UNION ALL ", member.sql);
            }
            if (limit > 0) column_list = Cat(", ", kLevelColumn);
        }
        std::string names;
        for (const TableColumn& c : *ref.columns) names += Cat(names.empty() ? "" : ", ", QuoteName(c.name));
        sql += Cat(i ? ", " : "", ref.sql_name, " (", names, column_list, ") AS (", body, ")");
    }
    return sql;
}

// The recursion level of a recursive member's row: one past the row of the common table it reads, failing
// the statement past the limit.
std::string Emitter::LevelColumn(const CommonTableRef& table, const Scope& scope) {
    for (const Source& source : scope.sources) {
        if (source.sql_name != table.sql_name) continue;
        const std::string level = Cat(source.sql_alias, ".", kLevelColumn);
        return fmt::format(", CASE WHEN {} >= {} THEN {}({}) ELSE {} + 1 END AS {}", level, level_limit_,
                           names::kRecursionExhausted, level_limit_, level, kLevelColumn);
    }
    Refuse(fmt::format("Recursive member of a common table expression '{}' has multiple recursive references.",
                       table.name));
}

// RANK() OVER (the ORDER BY) and, for PERCENT, the row count, as hidden columns of the ranked rows.
std::string Emitter::TiesColumns(const SelectCore& core, const std::string& rank_terms) {
    std::string sql = Cat(", RANK() OVER (ORDER BY ", rank_terms, ") AS ", kRankColumn);
    if (core.top_percent) sql += Cat(", COUNT(*) OVER () AS ", kCountColumn);
    return sql;
}

// TOP n [PERCENT] WITH TIES: every row whose rank by the ORDER BY is within the first n (or n % of the
// rows), so rows that tie with the last one come too.
std::string Emitter::EmitWithTies(const SelectCore& core, const std::string& body,
                                  const std::vector<ado::ColumnInfo>& columns, const std::string& rank_terms,
                                  const Scope& scope) {
    const Emitted top = Value(*core.top, &scope);
    EmitTop(core, body, scope, resolved_in_.size());  // the server's checks of the TOP value
    // A share of the rows is read as a float.
    const std::string n = core.top_percent ? ConvertTo(top, SqlType{TypeKind::Float}) : top.sql;
    // The block's rows are ranked by their ORDER BY values (under DISTINCT, by the distinct rows' output columns).
    const std::string ranked = Cat("SELECT *", TiesColumns(core, rank_terms), " FROM (", body, ")");
    std::string names;
    for (std::size_t i = 0; i < columns.size(); ++i) names += Cat(i ? ", " : "", OutputName(columns, i));
    std::string limit =
        core.top_percent ? fmt::format("CAST({}({} * ({}) / 100.0) AS INTEGER)", names::kCeiling, kCountColumn, n) : n;
    return Cat("SELECT ", names, " FROM (", ranked, ") WHERE ", kRankColumn, " <= ", limit, " ORDER BY ", kRankColumn);
}

// CROSS/OUTER APPLY: a right source that reads nothing of the sources before it is a CROSS JOIN / LEFT
// JOIN. SQLite has no join whose right side reads the rows of its left side, but a table-valued function
// may take their columns: a derived table that does gathers its rows for each left row into a JSON array
// of packed rows, which json_each turns back into rows (none: an OUTER APPLY's NULL row).
std::string Emitter::EmitApply(const TableRef& ref, Scope& scope) {
    const bool cross = ref.join == JoinKind::CrossApply;
    std::string left = EmitTableRef(*ref.left, scope);
    const std::string_view join = cross ? " CROSS JOIN " : " LEFT JOIN ";
    const std::string_view on = cross ? "" : " ON 1";
    // A table-valued function's arguments may read the columns on its left, as SQLite's own do.
    if (ref.right->kind == TableRef::Kind::Function)
        return Cat(left, join, EmitTableFunction(*ref.right, scope, &scope), on);
    if (ref.right->kind != TableRef::Kind::Derived && ref.right->kind != TableRef::Kind::Values)
        return Cat(left, join, EmitTableRef(*ref.right, scope), on);
    const std::size_t first_resolved = resolved_in_.size();
    Source source;
    const std::string query = EmitDerivedQuery(*ref.right, &scope, source);
    bool correlated = false;
    for (std::size_t i = first_resolved; i < resolved_in_.size(); ++i)
        correlated = correlated || resolved_in_[i] == &scope;
    std::string right;
    if (!correlated) {
        right = Cat("(", query, ") AS ", source.sql_alias);
    } else {
        std::string values;
        for (std::size_t i = 0; i < source.columns->size(); ++i)
            values += Cat(i ? ", " : "", QuoteName((*source.columns)[i].name));
        right = Cat("json_each((SELECT json_group_array(", names::kPackRow, "(", values, ")) FROM (", query, "))) AS ",
                    source.sql_alias);
        source.packed = true;
    }
    scope.sources.push_back(std::move(source));
    return Cat(left, join, right, on);
}

std::string Emitter::EmitGroupingSets(const SelectCore& core, Scope& scope, std::string& from) {
    const auto& sets = core.grouping_sets;
    std::string numbers;
    for (std::size_t k = 0; k < sets.size(); ++k)
        numbers += k ? Cat(" UNION ALL SELECT ", std::to_string(k)) : Cat("SELECT 0 AS ", kSetColumn);
    from = Cat(from, from.empty() ? "" : " CROSS JOIN ", "(", numbers, ") AS ", kSetsTable);
    const std::string set_column = Cat(kSetsTable, ".", kSetColumn);
    std::vector<std::string> raw;
    for (const ExprPtr& g : core.group_by) raw.push_back(Value(*g, &scope).sql);
    for (const std::string& expression : raw) {
        // The sets that group by this expression (written once or more in them).
        std::string in;
        std::size_t count = 0;
        for (std::size_t k = 0; k < sets.size(); ++k) {
            bool has = false;
            for (std::size_t j : sets[k]) has = has || raw[j] == expression;
            if (!has) continue;
            in += Cat(count++ ? ", " : "", std::to_string(k));
        }
        RolledUp rolled{expression, "0"};
        if (count == 0) {
            rolled = {"NULL", "1"};
        } else if (count < sets.size()) {
            const std::string when = Cat("(CASE WHEN ", set_column, " IN (", in, ") THEN ");
            rolled = {Cat(when, expression, " END)"), Cat(when, "0 ELSE 1 END)")};
        }
        rolled_up_[expression] = std::move(rolled);
    }
    rolled_up_on_ = true;
    return set_column;
}

Emitted Emitter::EmitGroupingFunction(const Expr& e, const Scope* scope) {
    const bool single = e.text == "GROUPING";
    if (single && e.args.size() != 1) Refuse("The GROUPING function requires 1 argument(s).");
    if (e.args.empty()) Refuse(fmt::format("The {} function requires 1 argument(s).", e.text));
    std::string sql;
    const std::size_t n = e.args.size();
    for (std::size_t j = 0; j < n; ++j) {
        const bool rolled_up = std::exchange(rolled_up_on_, false);
        const std::string expression = Value(*e.args[j], scope).sql;
        rolled_up_on_ = rolled_up;
        std::string flag = "0";  // a plain GROUP BY rolls nothing up
        if (!rolled_up_.empty()) {
            auto found = rolled_up_.find(expression);
            if (found == rolled_up_.end())
                Refuse(fmt::format(
                    "Argument {} of the {} function does not match any of the expressions in the GROUP BY clause.",
                    j + 1, e.text));
            flag = found->second.grouping;
        }
        const std::size_t bit = n - 1 - j;
        sql += Cat(j ? " + " : "", flag, bit ? Cat(" * ", std::to_string(std::size_t{1} << bit)) : "");
    }
    return {Cat("(", sql, ")"), SqlType{single ? TypeKind::TinyInt : TypeKind::Int}};
}

}  // namespace qv::tsql
