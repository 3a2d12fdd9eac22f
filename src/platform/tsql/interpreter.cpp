// Runs a parsed batch on a Session: control flow and variables here, every query and change emitted as
// SQLite SQL by the Emitter, DDL handed to the Session as typed declarations.
// One call runs on the caller's thread; the Session must not be shared during the call.
#include "platform/tsql/interpreter.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "platform/tsql/emitter.h"
#include "platform/tsql/errors.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/parser.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/statement_runner.h"
#include "platform/tsql/types.h"

namespace qv::tsql {
namespace {

// Thrown by BREAK and CONTINUE to the WHILE around them.
struct LoopJump {
    bool is_break;
};

}  // namespace

void StatementRunner::SetRowCount(long count) {
    variables_["@@ROWCOUNT"] = Variable{SqlType{TypeKind::Int}, vb::Variant(std::int32_t(count))};
}

void StatementRunner::Changed(long count) {
    SetRowCount(count);
    if (session_.options.nocount) return;
    ado::ResultSet closed;
    closed.records_affected = count;
    results_.push_back(std::move(closed));
}

namespace {

// A decimal or bigint is read into a variable as its exact text (a Variant has no exact type of 38
// digits, nor a 64-bit integer); the emitter reads the variable back as its type.
void KeepExact(const SqlType& type, ado::ColumnInfo& column) {
    if (type.kind == TypeKind::Decimal || type.kind == TypeKind::BigInt) column.type = ado::adVarWChar;
}

}  // namespace

vb::Variant StatementRunner::Evaluate(const Expr& expr, const SqlType& type) {
    Emitter emitter(session_, variables_);
    Emitted value = emitter.Value(expr, nullptr);
    std::vector<ado::ColumnInfo> columns(1);
    DescribeColumn(type, columns[0]);
    KeepExact(type, columns[0]);
    ado::ResultSet rs = session_.Execute("SELECT " + emitter.ConvertTo(value, type), emitter.Params(), &columns);
    if (rs.rows.empty() || rs.rows[0].empty()) return vb::Variant::Null();
    return rs.rows[0][0];
}

Translation EmittedTranslation(std::string sql, std::optional<std::vector<ado::ColumnInfo>> columns,
                               const Emitter& emitter) {
    Translation translation;
    translation.sql = std::move(sql);
    translation.columns = std::move(columns);
    translation.literals = emitter.ParamLiterals();
    translation.readings = emitter.ParamReadings();
    return translation;
}

std::pair<Translation, std::vector<vb::Variant>> StatementRunner::ConditionQuery(const Expr& condition) {
    Emitter emitter(session_, variables_);
    // Bound as parameters, the text literals leave one statement to compile for every test of one shape
    // (an existence test of a call's scratch table names another table every call).
    emitter.LiftTextLiterals();
    std::string sql = fmt::format("SELECT CASE WHEN {} THEN 1 ELSE 0 END", emitter.Condition(condition, nullptr));
    std::vector<ado::ColumnInfo> columns(1);
    DescribeColumn(SqlType{TypeKind::Int}, columns[0]);
    Translation translation = EmittedTranslation(std::move(sql), std::move(columns), emitter);
    if (condition.kind == ExprKind::Exists) translation.listed = emitter.LastListedNameTest();
    return {std::move(translation), emitter.Params()};
}

bool StatementRunner::Holds(const Expr& condition) {
    const auto [query, params] = ConditionQuery(condition);
    return HoldsNow(query, params);
}

bool StatementRunner::HoldsNow(const Translation& query, const std::vector<vb::Variant>& params) {
    if (query.listed && query.listed->param <= params.size()) {
        const vb::Variant& name = params[query.listed->param - 1];
        if (name.IsString() && !session_.MayListName(query.listed->database, name.Str())) return false;
        if (name.IsString() && session_.SurelyListsName(query.listed->database, name.Str())) return true;
    }
    ado::ResultSet rs = session_.Execute(query.sql, params, &*query.columns);
    if (rs.rows.empty()) return false;
    const vb::Variant& v = rs.rows[0][0];
    return v.Type() == vb::VarType::Long ? v.Long() == 1 : !v.IsNull() && v.Type() != vb::VarType::Empty;
}

namespace {

// The query of a SELECT … INTO statement; null for any other statement.
const Query* IntoQuery(const Statement& statement) {
    const auto* select = std::get_if<SelectStmt>(&statement.node);
    return select && select->query.cores[0].into ? &select->query : nullptr;
}

}  // namespace

void StatementRunner::RunList(const std::vector<Statement>& list) {
    const Query* after = following_into_;
    try {
        for (std::size_t i = 0; i < list.size(); ++i) {
            following_into_ = i + 1 < list.size() ? IntoQuery(list[i + 1]) : after;
            Run(list[i]);
        }
    } catch (...) {
        following_into_ = after;
        DropReplaced();
        throw;
    }
    following_into_ = after;
}

void StatementRunner::Run(const Statement& statement) {
    ++statements_run_;
    variables_["@@TRANCOUNT"] =
        Variable{SqlType{TypeKind::Int}, vb::Variant(std::int32_t(session_.TransactionCount()))};
    variables_["@@DATEFIRST"] =
        Variable{SqlType{TypeKind::TinyInt}, vb::Variant(std::int32_t(session_.options.datefirst))};
    // BEGIN … END only groups statements: @@ERROR is that of the statement before it for its first one too.
    if (!std::holds_alternative<BlockStmt>(statement.node)) {
        variables_["@@ERROR"] = Variable{SqlType{TypeKind::Int}, vb::Variant(std::int32_t(error_before_))};
        error_before_ = 0;
    }
    try {
        std::visit([this](const auto& node) { RunNode(node); }, statement.node);
    } catch (const ado::ProviderError&) {
        if (!failed_line_) failed_line_ = statement.line;
        throw;
    }
}

void StatementRunner::RunNode(const SelectStmt& s) {
    const SelectCore& first = s.query.cores[0];
    if (first.into) return SelectInto(s.query);
    bool assigns = false, retrieves = false;
    for (const SelectCore& core : s.query.cores)
        for (const SelectItem& item : core.items) (item.variable.empty() ? retrieves : assigns) = true;
    if (assigns && retrieves)
        Refuse(
            "A SELECT statement that assigns a value to a variable must not be combined with data-retrieval "
            "operations.");
    Emitter emitter(session_, variables_);
    emitter.LiftTextLiterals();
    if (!assigns) emitter.AnswerClient();
    EmittedQuery q = emitter.EmitQuery(s.query);
    if (!assigns)
        return RunTranslation(EmittedTranslation(std::move(q.sql), std::move(q.columns), emitter), emitter.Params());
    for (std::size_t i = 0; i < q.columns.size(); ++i) KeepExact(q.types[i], q.columns[i]);
    ado::ResultSet rs = session_.Execute(q.sql, emitter.Params(), &q.columns);
    SetRowCount(long(rs.rows.size()));
    // Each row assigns in turn: the last row's values stay. An assignment that reads a variable the statement
    // assigns would read, on every row, its value from before the statement instead of the row before.
    if (rs.rows.size() > 1)
        for (const SelectItem& item : first.items)
            if (emitter.ReadsVariable(item.variable))
                RefuseUnsupported(
                    "A SELECT that assigns a variable, over more than one row, from an expression reading a variable "
                    "it assigns");
    if (rs.rows.empty()) return;
    const auto& last = rs.rows.back();
    for (std::size_t i = 0; i < first.items.size() && i < last.size(); ++i)
        variables_[UpperAscii(first.items[i].variable)].value = last[i];
}

void StatementRunner::DropReplaced() {
    if (!replaced_) return;
    const FoundObject replaced = std::exchange(replaced_, nullptr);
    try {
        session_.DropObject(replaced->database, replaced->name, ObjectKind::Table, {});
    } catch (const ado::ProviderError&) {
        // Another connection dropped it in between: gone either way.
        if (session_.FindObject(replaced->database, replaced->name)) throw;
    }
}

namespace {

// Refuses a SELECT … INTO of `name` when `database` holds an object of that name already.
void RefuseMadeAlready(Session& session, const std::string& database, const std::string& name) {
    if (session.FindObject(database, name))
        Refuse(fmt::format("There is already an object named '{}' in the database.", name));
}

// The column IDENTITY(type, seed, increment) makes in a SELECT … INTO, and its seed and increment.
struct NumberingColumn {
    std::size_t column = 0;
    std::int64_t seed = 1, increment = 1;
};

std::int64_t IdentityConstant(const Expr& e) {
    if (e.kind != ExprKind::Integer) Refuse("The IDENTITY function takes a constant seed and increment.");
    return std::stoll(e.text);
}

// The IDENTITY function of the select list of `query`, if it has one.
std::optional<NumberingColumn> NumberingColumnOf(const Query& query) {
    const auto& items = query.cores[0].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Expr& e = *items[i].expr;
        if (e.kind != ExprKind::Function || e.text != "IDENTITY") continue;
        for (std::size_t j = 0; j < i; ++j)
            if (items[j].expr->kind == ExprKind::Star)
                RefuseUnsupported("IDENTITY after * in the select list of a SELECT … INTO");
        if (query.cores.size() != 1) RefuseUnsupported("IDENTITY in a SELECT … INTO of a UNION");
        NumberingColumn numbering{i, 1, 1};
        if (e.args.size() == 2) {
            numbering.seed = IdentityConstant(*e.args[0]);
            numbering.increment = IdentityConstant(*e.args[1]);
        } else if (!e.args.empty()) {
            Refuse("Incorrect syntax near ')'.");
        }
        if (numbering.increment == 0) RefuseUnsupported("IDENTITY with an increment of 0");
        return numbering;
    }
    return std::nullopt;
}

}  // namespace

void StatementRunner::SelectInto(const Query& query) {
    const ObjectName& target = *query.cores[0].into;
    Emitter emitter(session_, variables_);
    emitter.LiftTextLiterals();
    std::string database;
    EmittedQuery q;
    try {
        database = emitter.DatabaseOf(target);
        if (!replaced_) RefuseMadeAlready(session_, database, target.name);
        emitter.AllowIdentityFunction();
        q = emitter.EmitQuery(query);
    } catch (...) {
        DropReplaced();
        throw;
    }
    // A query that reads the replaced table, a view (which may read it) or the object list (which lists it)
    // reads as if it were gone.
    if (replaced_ &&
        (q.sql.find(replaced_->sql_name) != std::string::npos || q.sql.find("temp.") != std::string::npos ||
         q.sql.find(names::kObjectsTable) != std::string::npos)) {
        DropReplaced();
        return SelectInto(query);
    }
    TableSchema schema;
    schema.database = database;
    schema.name = target.name;
    // An IDENTITY column selected as it is, once, from one table stays an IDENTITY column (not through
    // a join, a UNION or an expression).
    FoundObject source;
    const TableColumn* identity = nullptr;
    const SelectCore& core = query.cores[0];
    if (query.cores.size() == 1 && core.from.size() == 1 && core.from[0]->kind == TableRef::Kind::Named &&
        std::count_if(q.columns.begin(), q.columns.end(), [](const auto& c) { return c.identity; }) == 1) {
        source = session_.FindObject(emitter.DatabaseOf(core.from[0]->name), core.from[0]->name.name);
        if (source)
            for (const TableColumn& c : source->columns)
                if (c.identity) identity = &c;
    }
    const std::optional<NumberingColumn> numbering = NumberingColumnOf(query);
    if (numbering && identity)
        Refuse(
            fmt::format("Cannot add identity column, using the SELECT INTO statement, to table '{}', which already "
                        "has column '{}' that inherits the identity property.",
                        target.name, identity->name));
    for (std::size_t i = 0; i < q.columns.size(); ++i) {
        if (q.columns[i].name.empty())
            Refuse(
                fmt::format("An object or column name is missing or empty. For SELECT INTO statements, verify each "
                            "column has a name."));
        for (std::size_t j = 0; j < i; ++j)
            if (SameName(q.columns[j].name, q.columns[i].name))
                Refuse(
                    fmt::format("Column names in each table must be unique. Column name '{}' in table '{}' is "
                                "specified more than once.",
                                q.columns[i].name, target.name));
        TableColumn c;
        c.name = q.columns[i].name;
        c.type = q.types[i];
        if (c.type.kind == TypeKind::Unknown) c.type.kind = TypeKind::Int;
        if (identity && q.columns[i].identity) {
            c.identity = true;
            c.nullable = false;
            c.identity_seed = identity->identity_seed;
            c.identity_increment = identity->identity_increment;
        }
        if (numbering && numbering->column == i) {
            c.identity = true;
            c.nullable = false;
            c.identity_seed = numbering->seed;
            c.identity_increment = numbering->increment;
        }
        schema.columns.push_back(std::move(c));
    }
    if (numbering) {
        // The rows are numbered as they come, from the seed by the increment.
        std::string list;
        for (std::size_t i = 0; i < q.columns.size(); ++i) {
            const std::string name = OutputName(q.columns, i);
            list += i ? ", " : "";
            list += i == numbering->column
                        ? fmt::format("{} + {} * row_number() OVER () AS {}", numbering->seed - numbering->increment,
                                      numbering->increment, name)
                        : name;
        }
        q.sql = fmt::format("SELECT {} FROM ({})", list, q.sql);
    }
    Translation made = EmittedTranslation(std::move(q.sql), std::nullopt, emitter);
    made.made = MadeTable{target, std::move(schema)};
    NoteMadeTable(made.made->schema);
    if (replaced_) {
        // A DROP ran before it and gives no translation: a batch that replaces a table is not kept.
        if (!session_.EmptyTableMadeAs(made.made->schema)) {
            DropReplaced();
            session_.CreateTable(made.made->schema);
        }
        replaced_.reset();
        Fill(*made.made, made.sql, emitter.Params());
        return;
    }
    BeforeChangingObjects();
    MakeAndFill(*made.made, made.sql, emitter.Params());
    Note(std::move(made), emitter.Params());
}

void StatementRunner::MakeAndFill(const MadeTable& made, const std::string& query,
                                  const std::vector<vb::Variant>& params) {
    // Filled where the runtime stored it, without looking the table up again: its columns are those declared.
    TableSchema made_now = made.schema;
    made_now.sql_name = session_.CreateTableToFill(made.schema);
    FillStored(made_now, made, query, params);
}

void StatementRunner::Fill(const MadeTable& made, const std::string& query, const std::vector<vb::Variant>& params) {
    const FoundObject created = session_.FindObject(made.schema.database, made.target.name);
    if (!created) Refuse(fmt::format("Invalid object name '{}'.", WrittenName(made.target)));
    FillStored(*created, made, query, params);
}

void StatementRunner::FillStored(const TableSchema& table, const MadeTable& made, const std::string& query,
                                 const std::vector<vb::Variant>& params) {
    made_table_ = true;
    std::string column_list;
    for (const TableColumn& column : made.schema.columns)
        column_list += (column_list.empty() ? "" : ", ") + QuoteName(column.name);
    Changed(session_.FillMadeTable(table, column_list, query, params));
}

void StatementRunner::RunNode(const DeclareStmt& s) {
    for (const auto& var : s.vars) {
        std::string key = UpperAscii(var.name);
        if (variables_.count(key))
            Refuse(
                fmt::format("The variable name '{}' has already been declared. Variable names must be unique within "
                            "a query batch or stored procedure.",
                            var.name));
        const SqlType type = DeclaredType(var.type);
        variables_[key] = Variable{type, vb::Variant::Null()};
        if (var.init) variables_[key].value = Evaluate(*var.init, type);
    }
}

void StatementRunner::RunNode(const SetVarStmt& s) {
    auto found = variables_.find(UpperAscii(s.variable));
    if (found == variables_.end() || s.variable.starts_with("@@"))
        Refuse(fmt::format("Must declare the scalar variable \"{}\".", s.variable));
    SqlType type = found->second.type;
    vb::Variant value = Evaluate(*s.value, type);
    variables_[UpperAscii(s.variable)].value = std::move(value);
    SetRowCount(1);  // a simple assignment counts one row
}

void StatementRunner::RunNode(const SetOptionStmt& s) {
    SetRowCount(0);
    if (s.option == "NOCOUNT") {
        session_.options.nocount = s.on;
    } else if (s.option == "XACT_ABORT") {
        session_.options.xact_abort = s.on;
    } else if (s.option == "ANSI_WARNINGS") {
        session_.options.ansi_warnings = s.on;
    } else if (s.option == "DATEFIRST") {
        const vb::Variant first = Evaluate(*s.value, SqlType{TypeKind::Int});
        const long day = first.IsNull() ? 0 : first.Long();
        if (day < 1 || day > 7) Refuse(fmt::format("The DATEFIRST value {} is outside the range 1 to 7.", day));
        session_.options.datefirst = int(day);
    } else if (s.option == "IDENTITY_INSERT") {
        Emitter emitter(session_, variables_);
        TableSchema schema;
        emitter.ResolveObject(s.table, "", &schema);
        if (schema.kind != ObjectKind::Table) Refuse(fmt::format("Invalid object name '{}'.", WrittenName(s.table)));
        session_.SetIdentityInsert(schema.database, schema.name, s.on);
    }
    // ANSI_NULLS, QUOTED_IDENTIFIER and the like describe how the engine always behaves.
}

void StatementRunner::RunNode(const IfStmt& s) {
    auto [query, params] = ConditionQuery(*s.condition);
    const bool held = HoldsNow(query, params);
    query.held = held;
    Note(std::move(query), params);
    RunList(held ? s.then_branch : s.else_branch);
}

void StatementRunner::RunNode(const BlockStmt& s) {
    RunList(s.body);
}

void StatementRunner::RunNode(const WhileStmt& s) {
    following_into_ = nullptr;  // the body's last statement is followed by the condition
    while (Holds(*s.condition)) {
        try {
            RunList(s.body);
        } catch (const LoopJump& jump) {
            if (jump.is_break) break;
        }
    }
}

void StatementRunner::RunNode(const LoopJumpStmt& s) {
    throw LoopJump{s.is_break};
}

void StatementRunner::RunNode(const GoStmt&) {
    // A new batch: the variables and table variables of the last one are gone.
    DropTableVariables();
    for (auto it = variables_.begin(); it != variables_.end();)
        it = it->first.starts_with("@@") ? std::next(it) : variables_.erase(it);
}

void StatementRunner::RunNode(const PrintStmt& s) {
    Evaluate(*s.value, SqlType{TypeKind::NVarChar, 4000});
    SetRowCount(0);  // PRINT leaves no count of rows, after its text read the last one
}

void StatementRunner::RunNode(const TransactionStmt& s) {
    if (s.kind != TransactionStmt::Kind::Rollback) SetRowCount(0);
    // A name given through a variable is its value.
    std::string name = s.name;
    if (name.starts_with('@')) {
        Expr variable;
        variable.kind = ExprKind::Variable;
        variable.text = name;
        vb::Variant value = Evaluate(variable, SqlType{TypeKind::NVarChar, 128});
        name = value.IsString() ? value.Str() : std::string();
    }
    switch (s.kind) {
        case TransactionStmt::Kind::Begin: session_.BeginTransaction(name); break;
        case TransactionStmt::Kind::Save:
            if (!session_.InTransaction()) Refuse("Cannot issue SAVE TRANSACTION when there is no active transaction.");
            session_.SaveTransaction(name);
            break;
        case TransactionStmt::Kind::Commit:
            if (!session_.InTransaction())
                Refuse("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
            if (session_.uncommittable)
                Refuse(
                    "The current transaction cannot be committed and cannot support operations that write to the "
                    "log file. Roll back the transaction.");
            session_.CommitTransaction();
            break;
        case TransactionStmt::Kind::Rollback:
            if (!session_.InTransaction())
                Refuse("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
            {
                // The batch's table variables keep their rows, whatever the rollback takes back.
                const auto held = session_.HoldRows(table_variables_);
                if (name.empty()) {
                    session_.RollbackTransaction();
                } else {
                    session_.RollbackTransaction(name);
                }
                session_.RestoreRows(*held);
            }
            session_.uncommittable = session_.uncommittable && session_.InTransaction();
            break;
    }
}

void StatementRunner::RunDynamicBatch(const Expr& text) {
    const vb::Variant value = Evaluate(text, SqlType{TypeKind::NVarChar, -1});
    if (value.IsNull()) return;  // nothing to run
    const Batch batch = Parse(value.Str());
    StatementRunner inner(session_);
    const SessionOptions options = session_.options;
    auto end_scope = [&] {
        inner.DropTableVariables();
        DropTempTables(std::exchange(inner.temp_tables_made_, {}));
        session_.options = options;
    };
    try {
        inner.RunList(batch.statements);
    } catch (...) {
        end_scope();
        throw;
    }
    end_scope();
    for (ado::ResultSet& result : inner.TakeResults()) results_.push_back(std::move(result));
    variables_["@@ROWCOUNT"] = inner.variables_["@@ROWCOUNT"];
}

void StatementRunner::RunNode(const ExecStmt& s) {
    if (s.text) {
        RunDynamicBatch(*s.text);
        return;
    }
    // sp_executesql runs a statement given as text; with parameters it is not run here.
    if (SameName(s.procedure.name, "sp_executesql") && s.procedure.database.empty()) {
        if (s.arguments.size() != 1 || !(s.arguments[0].first.empty() || SameName(s.arguments[0].first, "@stmt")))
            RefuseUnsupported("sp_executesql with parameters");
        RunDynamicBatch(*s.arguments[0].second);
        return;
    }
    if (!SameName(s.procedure.name, "sp_pkeys")) {
        // The server's own procedures exist there: say plainly that the engine does not run them.
        const std::string upper = UpperAscii(s.procedure.name);
        if (upper.starts_with("SP_") || upper.starts_with("XP_"))
            RefuseUnsupported(fmt::format("The system procedure {}", s.procedure.name));
        Refuse(fmt::format("Could not find stored procedure '{}'.", s.procedure.name));
    }
    std::string table;
    for (std::size_t i = 0; i < s.arguments.size(); ++i) {
        const auto& [name, value] = s.arguments[i];
        bool is_table = (name.empty() && i == 0) || SameName(name, "@table_name");
        if (!is_table && !SameName(name, "@table_owner") && !SameName(name, "@table_qualifier"))
            Refuse(fmt::format("Procedure sp_pkeys has no parameter named '{}'.",
                               name.empty() ? "#" + std::to_string(i + 1) : name));
        if (!is_table) continue;
        vb::Variant v = Evaluate(*value, SqlType{TypeKind::NVarChar, 128});
        if (v.IsString()) table = v.Str();
    }
    Emitter emitter(session_, variables_);
    std::string database = emitter.DatabaseOf(s.procedure);
    ado::ResultSet rs;
    rs.has_rows = true;
    const char* names[] = {"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"};
    for (const char* n : names) {
        ado::ColumnInfo c;
        c.name = n;
        DescribeColumn(
            std::string_view(n) == "KEY_SEQ" ? SqlType{TypeKind::SmallInt} : SqlType{TypeKind::NVarChar, 128}, c);
        rs.columns.push_back(std::move(c));
    }
    const FoundObject schema = session_.FindObject(database, table);
    if (schema && schema->kind == ObjectKind::Table) {
        std::vector<const TableColumn*> keys;
        for (const TableColumn& c : schema->columns)
            if (c.key_ordinal > 0) keys.push_back(&c);
        std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return a->key_ordinal < b->key_ordinal; });
        for (const TableColumn* c : keys) {
            rs.rows.push_back({vb::Variant(schema->database), vb::Variant("dbo"), vb::Variant(schema->name),
                               vb::Variant(c->name), vb::Variant(std::int16_t(c->key_ordinal)),
                               schema->key_name.empty() ? vb::Variant::Null() : vb::Variant(schema->key_name)});
        }
    }
    SetRowCount(long(rs.rows.size()));
    results_.push_back(std::move(rs));
}

void StatementRunner::BeforeChangingObjects() {
    if (before_making_ && translations_kept_ && !made_table_ && !dropped_table_) before_making_();
}

bool StatementRunner::RunKept(const Translation& translation, const std::vector<vb::Variant>& params) {
    if (translation.held) return HoldsNow(translation, params) == *translation.held;
    if (translation.dropped) {
        DropKept(*translation.dropped);
        return true;
    }
    if (translation.made) {
        RefuseMadeAlready(session_, translation.made->schema.database, translation.made->target.name);
        MakeAndFill(*translation.made, translation.sql, params);
        return true;
    }
    if (translation.columns)
        if (std::shared_ptr<const ado::ResultSet> kept =
                session_.KeptAnswer(translation.sql, params, *translation.columns)) {
            SetRowCount(long(kept->rows.size()));
            ado::ResultSet rs;
            rs.has_rows = true;
            rs.kept = std::move(kept);
            results_.push_back(std::move(rs));
            return true;
        }
    ado::ResultSet rs =
        session_.Execute(translation.sql, params, translation.columns ? &*translation.columns : nullptr);
    if (translation.columns) {
        rs.has_rows = true;
        SetRowCount(long(rs.rows.size()));
        results_.push_back(std::move(rs));
    } else {
        Changed(rs.records_affected);
    }
    return true;
}

void StatementRunner::RunTranslation(Translation translation, const std::vector<vb::Variant>& params) {
    RunKept(translation, params);
    Note(std::move(translation), params);
}

void StatementRunner::Note(Translation translation, const std::vector<vb::Variant>& params) {
    // Kept when every parameter takes a text literal's value, none a variable's. What runs after the batch
    // made its table may read that table under the storage it got this time, and what runs after it dropped
    // one was looked up after the caller noted the batch's lookups: never kept.
    const auto& literals = translation.literals;
    const bool literal_params =
        params.empty() || (literals.size() == params.size() &&
                           std::none_of(literals.begin(), literals.end(), [](const auto& l) { return l.empty(); }));
    const bool after_making = (made_table_ && !translation.made) || dropped_table_;
    if (literal_params && !after_making)
        translations_.push_back(std::move(translation));
    else
        translations_kept_ = false;
}

std::vector<Translation> StatementRunner::TakeTranslations() {
    // Every statement run gives one: a query or change its own, an IF its condition, a SELECT … INTO its query.
    if (!translations_kept_ || translations_.size() != statements_run_) return {};
    return std::move(translations_);
}

namespace {

// Runs `work` on `runner`; a failure under SET XACT_ABORT ON rolls the session's open transaction back.
template <typename Work>
void RunGuarded(StatementRunner& runner, Session& session, Work&& work) {
    try {
        work();
    } catch (const ado::ProviderError&) {
        if (runner.XactAbort() && session.InTransaction()) session.RollbackTransaction();
        session.uncommittable = session.uncommittable && session.InTransaction();
        throw;
    }
    // A transaction a CATCH block left uncommittable does not outlive its batch.
    if (session.uncommittable) {
        if (session.InTransaction()) session.RollbackTransaction();
        session.uncommittable = false;
        Refuse("Uncommittable transaction is detected at the end of the batch. The transaction is rolled back.");
    }
}

}  // namespace

namespace {

// Whether each of `list` is a query that assigns no variable, a SELECT … INTO, an IF whose branches hold only
// such statements, or (within an IF) a DROP.
bool KeepableStatements(const std::vector<Statement>& list, bool in_if) {
    for (const Statement& statement : list) {
        if (const auto* branch = std::get_if<IfStmt>(&statement.node)) {
            if (!KeepableStatements(branch->then_branch, true) || !KeepableStatements(branch->else_branch, true))
                return false;
            continue;
        }
        if (in_if && std::holds_alternative<DropStmt>(statement.node)) continue;
        const auto* select = std::get_if<SelectStmt>(&statement.node);
        if (!select) return false;
        for (const SelectCore& core : select->query.cores)
            for (const SelectItem& item : core.items)
                if (!item.variable.empty()) return false;
    }
    return true;
}

}  // namespace

bool MayKeepTranslation(const Batch& batch) {
    if (batch.statements.empty()) return false;
    if (batch.statements.size() == 1) {
        const auto& node = batch.statements[0].node;
        if (std::holds_alternative<InsertStmt>(node) || std::holds_alternative<UpdateStmt>(node) ||
            std::holds_alternative<DeleteStmt>(node))
            return true;
    }
    return KeepableStatements(batch.statements, false);
}

std::vector<ado::ResultSet> RunBatch(const Batch& batch, Session& session, std::vector<Translation>* translated,
                                     const std::function<void()>& before_making) {
    StatementRunner runner(session, before_making);
    try {
        RunGuarded(runner, session, [&] { runner.RunList(batch.statements); });
    } catch (...) {
        runner.DropTableVariables();
        throw;
    }
    runner.DropTableVariables();
    if (translated && MayKeepTranslation(batch)) *translated = runner.TakeTranslations();
    return runner.TakeResults();
}

std::optional<std::vector<ado::ResultSet>> RunTranslated(const std::vector<Translation>& translations, Session& session,
                                                         const std::vector<std::vector<vb::Variant>>& params) {
    StatementRunner runner(session);
    bool as_kept = true;
    RunGuarded(runner, session, [&] {
        for (std::size_t i = 0; i < translations.size() && as_kept; ++i)
            as_kept = runner.RunKept(translations[i], params[i]);
    });
    if (!as_kept) return std::nullopt;
    return runner.TakeResults();
}

}  // namespace qv::tsql
