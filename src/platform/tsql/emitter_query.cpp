// Emits T-SQL queries as SQLite SELECTs: FROM sources resolved through the Session, select lists with
// * expanded and every column typed, ORDER BY by alias or position, TOP n / TOP n PERCENT as LIMIT.
// One Emitter per statement; not shared between threads.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "platform/tsql/emitter.h"
#include "platform/tsql/errors.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/parser.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/types.h"

namespace qv::tsql {
namespace {

bool IsTextType(const SqlType& t) {
    return ClassOf(t) == TypeClass::Text;
}

}  // namespace

bool Emitter::IsCommonTable(const ObjectName& name) const {
    if (!name.database.empty() || !name.schema.empty()) return false;
    for (const CommonTableRef& cte : common_tables_)
        if (SameName(cte.name, name.name)) return true;
    return false;
}

std::string Emitter::DatabaseOf(const ObjectName& name) {
    if (name.name.starts_with('#')) return std::string(names::kTempDatabase);  // wherever it is named from
    if (name.database.empty()) return {};
    if (!session_.HasDatabase(name.database))
        Refuse(
            fmt::format("Database '{}' does not exist. Make sure that the name is entered correctly.", name.database));
    return name.database;
}

std::string Emitter::ObjectKey(const std::string& database, const std::string& name) {
    return UpperAscii(database) + "." + UpperAscii(name);
}

Source Emitter::ResolveObject(const ObjectName& name, const std::string& alias, TableSchema* schema_out) {
    if (name.database.empty() && name.schema.empty() && !schema_out) {
        // A common table expression of the statement hides a table of the same name.
        for (auto cte = common_tables_.rbegin(); cte != common_tables_.rend(); ++cte) {
            if (!SameName(cte->name, name.name)) continue;
            Source source;
            source.alias = alias.empty() ? name.name : alias;
            source.sql_alias = QuoteName(source.alias);
            source.sql_name = cte->sql_name;
            source.columns = cte->columns;
            source.labels = cte->labels;
            return source;
        }
    }
    if (!name.schema.empty() && !SameName(name.schema, "dbo"))
        Refuse(fmt::format("Invalid object name '{}'.", WrittenName(name)));
    const std::string database = DatabaseOf(name);
    const std::string key = ObjectKey(database, name.name);
    auto cached = objects_.find(key);
    if (cached == objects_.end()) {
        cached = objects_.emplace(key, session_.FindObject(database, name.name)).first;
    }
    const FoundObject schema = cached->second;
    if (!schema) {
        if (name.name.starts_with("#@"))
            Refuse(fmt::format("Must declare the table variable \"{}\".", name.name.substr(1)));
        Refuse(fmt::format("Invalid object name '{}'.", WrittenName(name)));
    }
    Source source;
    source.alias = alias.empty() ? name.name : alias;
    source.sql_alias = alias.empty() && !schema->stored_alias.empty() ? schema->stored_alias : QuoteName(source.alias);
    source.table = schema->name;
    source.database = schema->database;
    source.base_is_table = schema->kind == ObjectKind::Table;
    source.stored_columns =
        source.base_is_table || (schema->view_definition.empty() && schema->sql_name.starts_with("(SELECT "));
    source.columns = std::shared_ptr<const std::vector<TableColumn>>(schema, &schema->columns);
    if (schema->sql_name.empty() && !schema->view_definition.empty()) {
        // A view kept only as T-SQL runs as a derived table.
        Query view = ParseQuery(schema->view_definition);
        EmittedQuery q = EmitNestedQuery(view, nullptr);
        source.sql_name = fmt::format("({})", q.sql);
    } else {
        source.sql_name = schema->sql_name;
    }
    if (schema_out) *schema_out = *schema;
    return source;
}

std::string Emitter::EmitDerivedQuery(const TableRef& ref, const Scope* outer, Source& source) {
    if (ref.kind == TableRef::Kind::Values) return EmitValuesQuery(ref, outer, source);
    EmittedQuery q = EmitReadQuery(*ref.query, outer);
    source.alias = ref.alias;
    source.sql_alias = QuoteName(ref.alias);
    source.columns = NamedColumns(q, ref.column_aliases, ref.alias);
    source.labels = std::move(q.labels);
    if (ref.column_aliases.empty()) return q.sql;
    // AS d (x, y): the result columns under their new names.
    std::string renamed;
    for (std::size_t i = 0; i < q.columns.size(); ++i)
        renamed += Cat(i ? ", " : "", OutputName(q.columns, i), " AS ", QuoteName(ref.column_aliases[i]));
    return Cat("SELECT ", renamed, " FROM (", q.sql, ")");
}

// (VALUES (…), (…)) AS v (a, b): one SELECT per row joined by UNION ALL, each column of the type of
// highest precedence among its values.
std::string Emitter::EmitValuesQuery(const TableRef& ref, const Scope* outer, Source& source) {
    const std::size_t width = ref.rows.front().size();
    std::vector<std::vector<Emitted>> rows;
    EmittedQuery q;
    q.types.resize(width);
    for (const std::vector<ExprPtr>& row : ref.rows) {
        if (row.size() != width)
            Refuse("The number of columns for each row in a table value constructor must be the same.");
        rows.emplace_back();
        for (std::size_t i = 0; i < width; ++i) {
            rows.back().push_back(Value(*row[i], outer));
            q.types[i] = Dominant(q.types[i], rows.back().back().type);
        }
    }
    q.columns.resize(width);
    for (std::size_t i = 0; i < width; ++i) DescribeColumn(q.types[i], q.columns[i]);
    source.alias = ref.alias;
    source.sql_alias = QuoteName(ref.alias);
    source.columns = NamedColumns(q, ref.column_aliases, ref.alias);
    std::string sql;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        sql += r ? " UNION ALL SELECT " : "SELECT ";
        for (std::size_t i = 0; i < width; ++i) {
            std::string value = Unified(ToMeetingType(rows[r][i], q.types[i]), q.types[i]);
            // A text value compares ignoring case in the queries that read it (DISTINCT, GROUP BY, joins), as a
            // computed text of a SELECT does.
            if (IsTextType(q.types[i])) value = Cat("(", value, " COLLATE ", OrderedCollation(false), ")");
            sql += Cat(i ? ", " : "", value);
            if (r == 0) sql += Cat(" AS ", QuoteName((*source.columns)[i].name));
        }
    }
    return sql;
}

// A derived table; `outer` is the scope its query may read columns of.
std::string Emitter::EmitDerived(const TableRef& ref, Scope& scope, const Scope* outer) {
    Source source;
    std::string sql = fmt::format("({}) AS {}", EmitDerivedQuery(ref, outer, source), QuoteName(ref.alias));
    scope.sources.push_back(std::move(source));
    return sql;
}

void CheckExposedName(const Scope& scope, const std::string& alias) {
    for (const Source& s : scope.sources)
        if (SameName(s.alias, alias))
            Refuse(
                fmt::format("The objects \"{}\" and \"{}\" in the FROM clause have the same exposed names. Use "
                            "correlation names to distinguish them.",
                            s.alias, alias));
}

std::string Emitter::EmitTableRef(const TableRef& ref, Scope& scope) {
    switch (ref.kind) {
        case TableRef::Kind::Named: {
            Source source = ResolveObject(ref.name, ref.alias);
            CheckExposedName(scope, source.alias);
            std::string sql = Cat(source.sql_name, " AS ", source.sql_alias);
            scope.sources.push_back(std::move(source));
            return sql;
        }
        case TableRef::Kind::Derived:
        case TableRef::Kind::Values: return EmitDerived(ref, scope, scope.parent);
        case TableRef::Kind::Function: return EmitTableFunction(ref, scope, scope.parent);
        case TableRef::Kind::Pivot: return EmitPivot(ref, scope);
        case TableRef::Kind::Join: {
            if (ref.join == JoinKind::CrossApply || ref.join == JoinKind::OuterApply) return EmitApply(ref, scope);
            std::string left = EmitTableRef(*ref.left, scope);
            std::string right = EmitTableRef(*ref.right, scope);
            std::string_view kind = ref.join == JoinKind::Inner   ? "INNER JOIN"
                                    : ref.join == JoinKind::Left  ? "LEFT JOIN"
                                    : ref.join == JoinKind::Right ? "RIGHT JOIN"
                                    : ref.join == JoinKind::Full  ? "FULL JOIN"
                                                                  : "CROSS JOIN";
            if (ref.join == JoinKind::Cross) return Cat(left, " ", kind, " ", right);
            return Cat(left, " ", kind, " ", right, " ON ", Condition(*ref.on, &scope));
        }
    }
    return {};
}

std::string Emitter::EmitFrom(const std::vector<TableRefPtr>& from, Scope& scope) {
    std::string sql;
    for (const auto& ref : from) {
        if (!sql.empty()) sql += ", ";
        sql += EmitTableRef(*ref, scope);
    }
    return sql;
}

std::string Emitter::EmitTop(const SelectCore& core, const std::string& body, const Scope& scope,
                             std::size_t first_resolved) {
    if (!core.top) return {};
    return EmitLimit(*core.top, core.top_percent, body, scope, first_resolved);
}

std::string Emitter::EmitChangeLimit(const ChangeTop& top, const std::string& body, const Scope& scope) {
    return EmitLimit(*top.count, top.percent, body, scope, resolved_in_.size());
}

std::string Emitter::EmitLimit(const Expr& top, bool percent, const std::string& body, const Scope& scope,
                               std::size_t first_resolved) {
    Emitted n = Value(top, &scope);
    // SQLite reads a negative LIMIT as no limit at all; the server refuses it.
    bool negative = (top.kind == ExprKind::Integer || top.kind == ExprKind::Number) && top.text[0] == '-';
    if (top.kind == ExprKind::Variable) {
        auto var = variables_.find(UpperAscii(top.text));
        if (var != variables_.end()) {
            const vb::Variant& v = var->second.value;
            negative = (v.Type() == vb::VarType::Long && v.Long() < 0) ||
                       (v.Type() == vb::VarType::Integer && v.Integer() < 0) ||
                       (v.Type() == vb::VarType::Double && v.Double() < 0) ||
                       (v.IsString() && v.Str().starts_with('-'));  // decimal and bigint: exact text
        }
    }
    if (negative) Refuse(percent ? "Percent values must be between 0 and 100." : "A TOP N value may not be negative.");
    if (!percent) CheckRowCountIsInteger(n.type);
    if (!percent) return Cat(" LIMIT ", n.sql);
    if (top.kind == ExprKind::Integer || top.kind == ExprKind::Number) {
        double share = std::strtod(top.text.c_str(), nullptr);
        if (share < 0 || share > 100) Refuse("Percent values must be between 0 and 100.");
        if (share >= 100) return {};
        if (share == 0) return " LIMIT 0";
    }
    // SQLite cannot read a column of an enclosing query inside LIMIT.
    for (std::size_t i = first_resolved; i < resolved_in_.size(); ++i)
        for (const Scope* outer = scope.parent; outer; outer = outer->parent)
            if (resolved_in_[i] == outer) RefuseUnsupported("TOP … PERCENT in a correlated sub-query");
    // The ceiling of n % of the rows the query gives without its TOP, n read as a float.
    return fmt::format(" LIMIT (SELECT CAST({}(count(*) * {} / 100.0) AS INTEGER) FROM ({}))", names::kCeiling,
                       ConvertTo(n, SqlType{TypeKind::Float}), body);
}

std::string Emitter::EmitOrderBy(const Query& query, const Scope& scope, const std::vector<ado::ColumnInfo>& columns,
                                 const std::vector<SqlType>& types, const std::vector<std::string>& item_sql,
                                 const std::vector<bool>& item_accents, TiesRanking* ranking) {
    if (query.order_by.empty()) return {};
    // For a ranking window the terms as values: a select-list item's own SQL, or under DISTINCT (where the
    // ranking reads the finished rows) the item's output name.
    const bool distinct = query.cores[0].distinct;
    auto rank_term = [&](std::size_t position) {
        return distinct ? OutputName(columns, position) : item_sql[position];
    };
    std::string* const rank_terms = ranking ? &ranking->order : nullptr;
    std::string sql = " ORDER BY ";
    bool compound = query.cores.size() > 1;
    for (std::size_t i = 0; i < query.order_by.size(); ++i) {
        const OrderItem& item = query.order_by[i];
        const Expr& e = *item.expr;
        // An item that names a column of the select list orders by that column, under the collation the item
        // names, else the engine's.
        bool ignores_accents = e.collate && IgnoresAccents(*e.collate);
        std::string term;
        std::string ranked;
        SqlType type;
        if (e.kind == ExprKind::Integer) {
            std::size_t position = 0;
            auto [end, error] = std::from_chars(e.text.data(), e.text.data() + e.text.size(), position);
            if (error != std::errc() || end != e.text.data() + e.text.size() || position < 1 ||
                position > columns.size())
                Refuse(
                    fmt::format("The ORDER BY position number {} is out of range of the number of items in the "
                                "select list.",
                                e.text));
            term = e.text;
            type = types[position - 1];
            if (!e.collate && position <= item_accents.size()) ignores_accents = item_accents[position - 1];
            if (rank_terms) ranked = rank_term(position - 1);
        } else {
            // A name that is an alias of the select list orders by that column.
            std::size_t found = columns.size();
            if (e.kind == ExprKind::Column && (e.parts.size() == 1 || compound)) {
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    if (!columns[c].name.empty() && SameName(columns[c].name, e.parts.back())) {
                        found = c;
                        break;
                    }
                }
            }
            if (found < columns.size()) {
                term = fmt::format("{}", found + 1);
                type = types[found];
                if (!e.collate && found < item_accents.size()) ignores_accents = item_accents[found];
                if (rank_terms) ranked = rank_term(found);
            } else if (compound) {
                Refuse(
                    "ORDER BY items must appear in the select list if the statement contains a UNION, INTERSECT or "
                    "EXCEPT operator.");
            } else {
                if (grouping_) CheckGrouped(e, scope, "ORDER BY clause");
                Emitted v = CollatedValue(e, &scope);
                term = v.sql;
                type = v.type;
                ranked = v.sql;
                ignores_accents = v.collation.ignores_accents;
                bool listed = false;
                for (std::size_t c = 0; c < item_sql.size(); ++c) {
                    if (item_sql[c] != v.sql) continue;
                    term = fmt::format("{}", c + 1);
                    listed = true;
                }
                if (!listed && query.cores[0].distinct)
                    Refuse("ORDER BY items must appear in the select list if SELECT DISTINCT is specified.");
            }
        }
        if (ranking && !distinct) {
            const std::string key = fmt::format("\"#key{}\"", i + 1);
            ranking->keys += Cat(", ", ranked, " AS ", key);
            ranked = key;
        }
        if (IsTextType(type)) {
            term = fmt::format("{} COLLATE {}", term, OrderedCollation(ignores_accents));
            ranked = fmt::format("{} COLLATE {}", ranked, OrderedCollation(ignores_accents));
        }
        if (i) sql += ", ";
        sql += term;
        if (item.descending) sql += " DESC";
        if (rank_terms) *rank_terms += Cat(i ? ", " : "", ranked, item.descending ? " DESC" : "");
    }
    return sql;
}

void Emitter::CheckGrouped(const Expr& e, const Scope& scope, std::string_view clause) {
    switch (e.kind) {
        case ExprKind::Null:
        case ExprKind::Integer:
        case ExprKind::Number:
        case ExprKind::String:
        case ExprKind::Bytes:
        case ExprKind::Variable:
        case ExprKind::Subquery:
        case ExprKind::Exists: return;
        case ExprKind::Function:
            if (IsAggregateName(e.text) && !(e.clauses && e.clauses->over)) return;
            break;
        default: break;
    }
    bool predicate = e.kind == ExprKind::Compare || e.kind == ExprKind::And || e.kind == ExprKind::Or ||
                     e.kind == ExprKind::IsNull || e.kind == ExprKind::Between || e.kind == ExprKind::Like ||
                     e.kind == ExprKind::InList || e.kind == ExprKind::InQuery ||
                     (e.kind == ExprKind::Unary && e.text == "NOT");
    if (e.kind != ExprKind::Star && !predicate) {
        // Only its SQL is compared: whatever collation it carries, the place it stands in takes or refuses.
        std::string sql = CollatedValue(e, &scope).sql;
        for (const std::string& g : *grouping_)
            if (g == sql) return;
    }
    if (e.kind == ExprKind::Column || e.kind == ExprKind::Star) {
        // Columns of an enclosing query are fixed for each of its rows.
        if (e.kind == ExprKind::Column) {
            ResolvedColumn r = ResolveColumn(e, &scope);
            bool local = false;
            for (const Source& s : scope.sources) local = local || &s == r.source;
            if (!local) return;
            Refuse(
                fmt::format("Column '{}.{}' is invalid in the {} because it is not contained in either an aggregate "
                            "function or the GROUP BY clause.",
                            r.source->alias, r.column->name, clause));
        }
        for (const Source& source : scope.sources) {
            if (!e.parts.empty() && !SameName(source.alias, e.parts.back())) continue;
            for (const TableColumn& c : *source.columns) {
                std::string sql = ColumnSql(source, c);
                bool grouped = false;
                for (const std::string& g : *grouping_) grouped = grouped || g == sql;
                if (!grouped)
                    Refuse(
                        fmt::format("Column '{}.{}' is invalid in the {} because it is not contained in either an "
                                    "aggregate function or the GROUP BY clause.",
                                    source.alias, c.name, clause));
            }
        }
        return;
    }
    for (const auto& a : e.args) CheckGrouped(*a, scope, clause);
}

Emitter::EmittedCore Emitter::EmitSelectCore(const SelectCore& core, Scope& scope,
                                             const std::vector<SqlType>* convert_to, const Query* whole) {
    EmittedCore out;
    std::vector<ado::ColumnInfo>& columns = out.columns;
    std::vector<SqlType>& types = out.types;
    // The recursion level column belongs to this block only, not to the queries nested in it.
    const CommonTableRef* level_table = level_table_;
    level_table_ = nullptr;
    // A query nested in this one reads its own rows as they are; this block's grouping sets are its own.
    auto outer_rolled_up = std::exchange(rolled_up_, {});
    const bool outer_rolled_up_on = std::exchange(rolled_up_on_, false);
    std::string from;
    if (!core.from.empty()) from = EmitFrom(core.from, scope);
    const std::string set_column = core.grouping_sets.empty() ? std::string() : EmitGroupingSets(core, scope, from);

    std::vector<std::string> item_sql;
    // The select list of a statement's answer to its client (see AnswerClient) or of a derived or common
    // table's query may return values under an accent-insensitive collation: the query's own DISTINCT and
    // ORDER BY compare them under it (item_accents, by item), and a query that reads a derived or common
    // table's column takes the label with it (out.labels).
    const bool answering = &core == answering_core_ && !core.into;
    const bool carrying = std::find(carrying_cores_.begin(), carrying_cores_.end(), &core) != carrying_cores_.end();
    const bool keeps_labels = answering || carrying;
    std::vector<bool> item_accents;
    // Whether each item reads a column as it is: such a value keeps the collation it has where it comes
    // from (a table's declared one, or the one a view or derived table gave it), so it is not wrapped.
    std::vector<bool> plain_column;
    auto add = [&](const Emitted& value, std::string name, const Source* source, const TableColumn* column) {
        if (value.collation.ignores_accents && !keeps_labels) RefuseCollation(value.collation.name);
        plain_column.push_back(source && column && !source->packed && !value.collation.ignores_accents &&
                               value.sql == ColumnSql(*source, *column));
        ado::ColumnInfo info;
        info.name = std::move(name);
        DescribeColumn(value.type, info);
        if (source && column && source->base_is_table) {
            info.base_table = source->table;
            info.base_column = column->name;
            info.key = column->key_ordinal > 0;
            info.identity = column->identity;
            info.nullable = column->nullable;
        }
        columns.push_back(std::move(info));
        types.push_back(value.type);
        item_sql.push_back(value.sql);
        item_accents.push_back(value.collation.ignores_accents);
        out.labels.push_back(value.collation.ignores_accents ? ExplicitCollation{value.collation.name, true, true}
                                                             : ExplicitCollation{});
    };
    for (const SelectItem& item : core.items) {
        const Expr& e = *item.expr;
        if (e.kind == ExprKind::Star) {
            bool any = false;
            for (const Source& source : scope.sources) {
                if (!e.parts.empty() && !SameName(source.alias, e.parts.back())) continue;
                any = true;
                for (std::size_t i = 0; i < source.columns->size(); ++i) {
                    const TableColumn& c = (*source.columns)[i];
                    // An unnamed column of a compound operand stays unnamed (NamedColumns numbered it).
                    const bool unnamed =
                        source.alias == kWrappedQueryAlias && c.name == Cat("#", std::to_string(i + 1));
                    add(ColumnValue(source, c), unnamed ? std::string() : c.name, &source, &c);
                }
            }
            if (!any && e.parts.empty()) Refuse("Must specify table to select from.");
            if (!any)
                Refuse(
                    fmt::format("The column prefix '{}' does not match with a table name or alias name used in the "
                                "query.",
                                e.parts.back()));
            continue;
        }
        if (!item.variable.empty()) {
            Emitted v = Value(e, &scope);
            auto var = variables_.find(UpperAscii(item.variable));
            if (var == variables_.end()) Refuse(fmt::format("Must declare the scalar variable \"{}\".", item.variable));
            add(Emitted{ConvertTo(v, var->second.type), var->second.type}, item.variable, nullptr, nullptr);
            continue;
        }
        const bool column_ignoring_accents =
            keeps_labels && e.kind == ExprKind::Column && e.collate && IgnoresAccents(*e.collate);
        if (e.kind == ExprKind::Column && !column_ignoring_accents) {
            if (e.collate) CheckCollation(*e.collate);  // the column is read as it is, under the engine's collation
            ResolvedColumn r = ResolveColumn(e, &scope);
            Emitted v = ColumnValue(*r.source, *r.column);
            if (e.collate) {
                // Read as it is, a column of a derived table would keep the accent-insensitive collation the
                // clause replaces.
                if (v.collation.ignores_accents) RefuseCollation(v.collation.name);
                // Another query reads the column without the clause's collation.
                if (!answering) LetGo(ExplicitCollation{*e.collate});
            }
            RollUp(v);
            add(v, item.alias.empty() ? e.parts.back() : item.alias, r.source, r.column);
            continue;
        }
        const std::size_t first_resolved = resolved_in_.size();
        // A column under such a collation keeps its name, as a column read as it is does.
        Emitted value = keeps_labels ? CollatedValue(e, &scope) : Value(e, &scope);
        // A query reading a derived or common table takes only an accent-insensitive collation with its column.
        if (carrying && !value.collation.ignores_accents) {
            LetGo(value.collation);
            value.collation = {};
        }
        add(value, column_ignoring_accents && item.alias.empty() ? e.parts.back() : item.alias, nullptr, nullptr);
        // An aggregate over this query's own rows (COUNT(*), or every column it reads is of this FROM)
        // without GROUP BY makes the whole query one row.
        if (core.group_by.empty() && e.kind == ExprKind::Function && IsAggregateName(e.text) &&
            !(e.clauses && e.clauses->over)) {
            bool own = e.star || first_resolved < resolved_in_.size();
            for (std::size_t i = first_resolved; i < resolved_in_.size(); ++i) own = own && resolved_in_[i] == &scope;
            out.aggregated = out.aggregated || own;
        }
    }
    if (convert_to && convert_to->size() != columns.size())
        Refuse("Insert Error: Column name or number of supplied values does not match table definition.");

    std::string select_list = core.distinct ? "SELECT DISTINCT " : "SELECT ";
    for (std::size_t i = 0; i < item_sql.size(); ++i) {
        std::string& sql = select_list;
        if (i) sql += ", ";
        std::string value = item_sql[i];
        if (convert_to) {
            value = StoreAs(Emitted{value, types[i]}, (*convert_to)[i]);
        } else if (IsTextType(types[i]) && !plain_column[i]) {
            // Computed text compares ignoring case too (DISTINCT, UNION, outer queries).
            value = Cat("(", value, " COLLATE ", OrderedCollation(item_accents[i]), ")");
        }
        sql += Cat(value, " AS ", OutputName(columns, i));
    }
    if (level_table) select_list += LevelColumn(*level_table, scope);
    std::string sql;
    if (!from.empty()) sql += Cat(" FROM ", from);
    auto no_window = [](const ExprPtr& clause) {
        if (clause && HasWindowFunction(*clause))
            Refuse("Windowed functions can only appear in the SELECT or ORDER BY clauses.");
    };
    no_window(core.where);
    no_window(core.having);
    for (const ExprPtr& g : core.group_by) no_window(g);
    if (core.where) {
        const bool rolled_up = std::exchange(rolled_up_on_, false);  // WHERE reads the rows before grouping
        const std::string where = Condition(*core.where, &scope);
        sql += Cat(" WHERE ", where);
        if (const std::string by_key = KeyGroupCondition(core, scope); !by_key.empty()) sql += Cat(" AND ", by_key);
        if (const std::string steps = DistinctStepsSource(core, scope, whole, where); !steps.empty())
            sql = Cat(" FROM ", steps, " WHERE ", where);
        rolled_up_on_ = rolled_up;
    }
    std::vector<std::string> grouping;
    if (!core.group_by.empty()) {
        sql += " GROUP BY ";
        if (!set_column.empty()) sql += Cat(set_column, ", ");
        for (std::size_t i = 0; i < core.group_by.size(); ++i) {
            ExprKind kind = core.group_by[i]->kind;
            // SQLite would read a number here as a column position.
            if (kind == ExprKind::Integer || kind == ExprKind::Number || kind == ExprKind::String ||
                kind == ExprKind::Bytes || kind == ExprKind::Null || kind == ExprKind::Variable)
                Refuse("Each GROUP BY expression must contain at least one column that is not an outer reference.");
            Emitted g = CollatedValue(*core.group_by[i], &scope);
            if (i) sql += ", ";
            sql += IsTextType(g.type) ? Cat(g.sql, " COLLATE ", OrderedCollation(g.collation.ignores_accents)) : g.sql;
            grouping.push_back(std::move(g.sql));
        }
    }
    bool grouped = !core.group_by.empty() || (core.having && HasAggregate(*core.having));
    for (const SelectItem& item : core.items) grouped = grouped || HasAggregate(*item.expr);
    if (whole)
        for (const OrderItem& item : whole->order_by) grouped = grouped || HasAggregate(*item.expr);
    const std::vector<std::string>* outer_grouping = grouping_;
    grouping_ = grouped ? &grouping : nullptr;
    if (grouped) {
        for (const SelectItem& item : core.items) CheckGrouped(*item.expr, scope, "select list");
        if (core.having) CheckGrouped(*core.having, scope, "HAVING clause");
    }
    if (core.having) sql += Cat(" HAVING ", Condition(*core.having, &scope));
    TiesRanking ranking;
    if (whole)
        out.order_by =
            EmitOrderBy(*whole, scope, columns, types, item_sql, item_accents, core.top_with_ties ? &ranking : nullptr);
    grouping_ = outer_grouping;
    // TOP … WITH TIES without DISTINCT keeps the ORDER BY values here, where they can be read, for the ranking.
    if (core.top_with_ties && !core.distinct) select_list += ranking.keys;
    rank_terms_ = std::move(ranking.order);
    out.sql = select_list + sql;
    rolled_up_ = std::move(outer_rolled_up);
    rolled_up_on_ = outer_rolled_up_on;
    return out;
}

void CheckRowCountIsInteger(const SqlType& type) {
    if (IsFractionalNumber(type))
        Refuse("The number of rows provided for a TOP or FETCH clauses row count parameter must be an integer.");
}

}  // namespace qv::tsql
