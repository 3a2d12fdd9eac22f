// The statement half of the T-SQL parser: batches, control flow, DML, DDL, DECLARE/SET/EXEC.
// Pure functions; safe on any thread.
#include "platform/tsql/parser.h"

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/tsql/errors.h"
#include "platform/tsql/parser_state.h"

namespace qv::tsql {
namespace detail {
namespace {

class StatementParser {
public:
    explicit StatementParser(ParserState& p) : p_(p) {}

    // Statements up to the end of the text (or, inside BEGIN … END, up to END).
    std::vector<Statement> ParseList(bool in_block) {
        std::vector<Statement> list;
        bool first = !in_block;
        while (true) {
            while (p_.AcceptSymbol(";")) {
            }
            if (p_.AtEnd()) {
                if (in_block) p_.Fail();
                return list;
            }
            if (in_block && p_.IsKeyword("END")) return list;
            if (!in_block && p_.IsKeyword("GO")) {  // the client tools' batch separator: a new batch starts
                Statement go;
                go.pos = p_.Next().pos;
                first_line_ = LineOf(go.pos) + 1;  // the line after GO is line 1 of the next batch
                go.node = GoStmt{};
                list.push_back(std::move(go));
                first = true;
                continue;
            }
            list.push_back(ParseStatement(first));
            first = false;
        }
    }

private:
    // WITH …, then the SELECT, INSERT, UPDATE or DELETE that reads the common tables.
    void ParseAfterCommonTables(Statement& s) {
        std::vector<CommonTable> with = p_.ParseCommonTables();
        auto attach = [&](auto node) {
            node.with = std::move(with);
            s.node = std::move(node);
        };
        if (p_.IsKeyword("INSERT")) {
            attach(ParseInsert());
        } else if (p_.IsKeyword("UPDATE")) {
            attach(ParseUpdate());
        } else if (p_.IsKeyword("DELETE")) {
            attach(ParseDelete());
        } else if (p_.IsKeyword("MERGE")) {
            RefuseUnsupported("MERGE");
        } else {
            s.node = SelectStmt{p_.ParseQueryAfter(std::move(with))};
        }
    }

    Statement ParseStatement(bool first_in_batch) {
        Statement s;
        const Token& t = p_.Peek();
        s.pos = t.pos;
        s.line = LineOf(t.pos) - first_line_ + 1;
        if (p_.IsSymbol("(") && (p_.IsKeyword("SELECT", 1) || p_.IsSymbol("(", 1))) {
            p_.EnterNesting();
            s.node = SelectStmt{p_.ParseStatementQuery()};
            p_.LeaveNesting();
            return s;
        }
        if (t.kind != TokenKind::Name && t.kind != TokenKind::QuotedName) p_.Fail();
        std::string word = t.kind == TokenKind::Name ? UpperAscii(t.text) : std::string();
        p_.EnterNesting();
        if (word == "SELECT") {
            s.node = SelectStmt{p_.ParseStatementQuery()};
        } else if (word == "WITH") {
            ParseAfterCommonTables(s);
        } else if (word == "INSERT") {
            s.node = ParseInsert();
        } else if (word == "UPDATE") {
            s.node = ParseUpdate();
        } else if (word == "DELETE") {
            s.node = ParseDelete();
        } else if (word == "CREATE") {
            ParseCreate(s);
        } else if (word == "ALTER") {
            s.node = ParseAlter();
        } else if (word == "DROP") {
            s.node = ParseDrop();
        } else if (word == "TRUNCATE") {
            p_.Next();
            p_.ExpectKeyword("TABLE");
            s.node = TruncateStmt{p_.ParseObjectName()};
        } else if (word == "DECLARE") {
            if (DeclaresTable()) {
                s.node = ParseTableVariable();
            } else {
                s.node = ParseDeclare();
            }
        } else if (word == "SET") {
            ParseSet(s);
        } else if (word == "IF") {
            s.node = ParseIf();
        } else if (word == "BEGIN") {
            ParseBegin(s);
        } else if (word == "COMMIT" || word == "ROLLBACK") {
            p_.Next();
            TransactionStmt st{word == "COMMIT" ? TransactionStmt::Kind::Commit : TransactionStmt::Kind::Rollback, {}};
            if (p_.AcceptKeyword("TRANSACTION") || p_.AcceptKeyword("TRAN")) {
                st.name = TransactionName();
            } else {
                p_.AcceptKeyword("WORK");
            }
            s.node = std::move(st);
        } else if (word == "SAVE") {
            p_.Next();
            if (!p_.AcceptKeyword("TRANSACTION")) p_.ExpectKeyword("TRAN");
            TransactionStmt st{TransactionStmt::Kind::Save, TransactionName()};
            if (st.name.empty()) p_.Fail();
            s.node = std::move(st);
        } else if (word == "RAISERROR") {
            s.node = ParseRaise();
        } else if (word == "THROW") {
            s.node = ParseThrow();
        } else if (word == "EXEC" || word == "EXECUTE") {
            p_.Next();
            if (p_.IsSymbol("(")) {
                // EXEC (text): texts and variables joined by +, in parentheses.
                ExecStmt exec;
                exec.text = p_.ParseExpr();
                if (p_.IsKeyword("AS") || p_.IsKeyword("AT"))
                    RefuseUnsupported(fmt::format("EXEC (…) {}", p_.Peek().text));
                s.node = std::move(exec);
            } else {
                s.node = ParseExecBody();
            }
        } else if (word == "PRINT") {
            p_.Next();
            s.node = PrintStmt{p_.ParseExpr()};
        } else if (word == "WHILE") {
            p_.Next();
            WhileStmt loop;
            loop.condition = p_.ParseExpr();
            ++loops_;
            loop.body.push_back(ParseStatement(false));
            --loops_;
            s.node = std::move(loop);
        } else if (word == "BREAK" || word == "CONTINUE") {
            if (loops_ == 0)
                Refuse(fmt::format("Cannot use a {} statement outside the scope of a WHILE statement.", word));
            p_.Next();
            s.node = LoopJumpStmt{word == "BREAK"};
        } else if (word == "GOTO" || word == "RETURN" || word == "WAITFOR" || word == "FETCH" || word == "OPEN" ||
                   word == "CLOSE" || word == "DEALLOCATE" || word == "GRANT" || word == "REVOKE" || word == "DENY" ||
                   word == "USE" || word == "MERGE" || word == "DBCC" || word == "BACKUP" || word == "RESTORE" ||
                   word == "REVERT" || word == "CHECKPOINT" || word == "KILL" || word == "SHUTDOWN" ||
                   word == "RECONFIGURE" || word == "BULK" || word == "UPDATETEXT" || word == "WRITETEXT" ||
                   word == "READTEXT") {
            // Loops, cursors, jumps, permissions and the like have no meaning here; refuse them plainly.
            RefuseUnsupported(word);
        } else if (first_in_batch && (t.kind == TokenKind::QuotedName || !IsReserved(word))) {
            // A batch may start with a procedure call without EXEC.
            s.node = ParseExecBody();
        } else {
            p_.Fail();
        }
        p_.LeaveNesting();
        return s;
    }

    std::vector<std::string> ParseNameList() {
        std::vector<std::string> names;
        p_.ExpectSymbol("(");
        do {
            names.push_back(p_.ExpectName());
        } while (p_.AcceptSymbol(","));
        p_.ExpectSymbol(")");
        return names;
    }

    std::vector<KeyColumn> ParseKeyColumns() {
        std::vector<KeyColumn> columns;
        p_.ExpectSymbol("(");
        do {
            KeyColumn c;
            c.name = p_.ExpectName();
            if (p_.AcceptKeyword("DESC")) {
                c.descending = true;
            } else {
                p_.AcceptKeyword("ASC");
            }
            columns.push_back(std::move(c));
        } while (p_.AcceptSymbol(","));
        p_.ExpectSymbol(")");
        return columns;
    }

    // WITH FILLFACTOR = n / WITH (options) and ON [filegroup]: storage placement only.
    void SkipStorageOptions() {
        while (true) {
            if (p_.IsKeyword("WITH") && (p_.IsKeyword("FILLFACTOR", 1) || p_.IsKeyword("PAD_INDEX", 1))) {
                p_.Next();
                p_.Next();
                p_.ExpectSymbol("=");
                p_.Next();
            } else if (p_.IsKeyword("ON") || p_.IsKeyword("TEXTIMAGE_ON")) {
                p_.Next();
                if (!p_.AcceptKeyword("DEFAULT")) p_.ExpectName();
            } else {
                return;
            }
        }
    }

    // TOP (n) [PERCENT] after INSERT, UPDATE or DELETE.
    ChangeTop ParseChangeTop() {
        ChangeTop top;
        if (!p_.AcceptKeyword("TOP")) return top;
        p_.ExpectSymbol("(");
        top.count = p_.ParseExpr();
        p_.ExpectSymbol(")");
        top.percent = p_.AcceptKeyword("PERCENT");
        return top;
    }

    // The OUTPUT clause of a change, which the engine does not run.
    void RefuseOutput() {
        if (p_.IsKeyword("OUTPUT")) RefuseUnsupported("The OUTPUT clause");
    }

    InsertStmt ParseInsert() {
        p_.Next();
        InsertStmt ins;
        ins.top = ParseChangeTop();
        p_.AcceptKeyword("INTO");
        ins.table = p_.ParseObjectName();
        if (p_.IsSymbol("(") && !p_.IsKeyword("SELECT", 1)) ins.columns = ParseNameList();
        RefuseOutput();
        if (ins.top.count && (p_.IsKeyword("VALUES") || p_.IsKeyword("DEFAULT")))
            RefuseUnsupported("INSERT TOP with VALUES");
        if (p_.AcceptKeyword("VALUES")) {
            do {
                p_.ExpectSymbol("(");
                std::vector<ExprPtr> row;
                do {
                    if (p_.IsKeyword("DEFAULT") && (p_.IsSymbol(",", 1) || p_.IsSymbol(")", 1))) {
                        p_.Next();
                        row.push_back(nullptr);  // the column's default
                    } else {
                        row.push_back(p_.ParseExpr());
                    }
                } while (p_.AcceptSymbol(","));
                p_.ExpectSymbol(")");
                ins.rows.push_back(std::move(row));
            } while (p_.AcceptSymbol(","));
        } else if (p_.AcceptKeyword("DEFAULT")) {
            p_.ExpectKeyword("VALUES");
            ins.default_values = true;
        } else if (p_.IsKeyword("SELECT")) {
            ins.query = std::make_unique<Query>(p_.ParseQueryBody());
        } else if (p_.IsSymbol("(") && p_.IsKeyword("SELECT", 1)) {
            p_.Next();
            ins.query = std::make_unique<Query>(p_.ParseQueryBody());
            p_.ExpectSymbol(")");
        } else if (p_.IsKeyword("EXEC") || p_.IsKeyword("EXECUTE")) {
            RefuseUnsupported("INSERT … EXECUTE");
        } else {
            p_.Fail();
        }
        return ins;
    }

    std::vector<Assignment> ParseAssignments() {
        std::vector<Assignment> sets;
        do {
            Assignment a;
            const Token& t = p_.Peek();
            ExprPtr target;
            if (t.kind == TokenKind::Variable) {
                target = VariableExpr(t.text, t.pos);
                a.column.push_back(p_.TakeText());
            } else {
                target = MakeExpr(ExprKind::Column, t.pos);
                a.column.push_back(p_.ExpectName());
                while (p_.AcceptSymbol(".")) a.column.push_back(p_.ExpectName());
                target->parts = a.column;
            }
            const std::string op = p_.ExpectAssignment();
            if (!op.empty() || !p_.AcceptKeyword("DEFAULT"))  // none: the column's default
                a.value = CompoundAssignedValue(op, std::move(target), p_.ParseExpr());
            sets.push_back(std::move(a));
        } while (p_.AcceptSymbol(","));
        return sets;
    }

    UpdateStmt ParseUpdate() {
        p_.Next();
        UpdateStmt up;
        up.top = ParseChangeTop();
        up.table = p_.ParseObjectName();
        if (p_.IsKeyword("WITH") && p_.IsSymbol("(", 1)) {
            // table hints
            p_.Next();
            p_.Next();
            while (!p_.AcceptSymbol(")")) {
                if (p_.AtEnd()) p_.Fail();
                p_.Next();
            }
        }
        p_.ExpectKeyword("SET");
        up.sets = ParseAssignments();
        RefuseOutput();
        if (p_.AcceptKeyword("FROM")) up.from = p_.ParseFromList();
        if (p_.AcceptKeyword("WHERE")) up.where = p_.ParseExpr();
        return up;
    }

    DeleteStmt ParseDelete() {
        p_.Next();
        DeleteStmt del;
        del.top = ParseChangeTop();
        p_.AcceptKeyword("FROM");
        del.table = p_.ParseObjectName();
        RefuseOutput();
        if (p_.AcceptKeyword("FROM")) del.from = p_.ParseFromList();
        if (p_.AcceptKeyword("WHERE")) del.where = p_.ParseExpr();
        return del;
    }

    void ParseColumnDecl(CreateTableStmt& table) {
        ColumnDecl c;
        c.name = p_.ExpectName();
        c.type = p_.ParseType();
        while (true) {
            if (p_.AcceptKeyword("COLLATE")) {
                c.collation = p_.ExpectName();
            } else if (p_.AcceptKeyword("IDENTITY")) {
                c.identity = true;
                if (p_.AcceptSymbol("(")) {
                    c.identity_seed = ParseSignedInteger();
                    p_.ExpectSymbol(",");
                    c.identity_increment = ParseSignedInteger();
                    p_.ExpectSymbol(")");
                }
                if (p_.IsKeyword("NOT") && p_.IsKeyword("FOR", 1)) {  // NOT FOR REPLICATION
                    p_.Next();
                    p_.Next();
                    p_.ExpectKeyword("REPLICATION");
                }
            } else if (p_.IsKeyword("NOT") && p_.IsKeyword("NULL", 1)) {
                p_.Next();
                p_.Next();
                c.nullable = false;
            } else if (p_.AcceptKeyword("NULL")) {
                c.nullable = true;
            } else if (p_.AcceptKeyword("CONSTRAINT")) {
                p_.ExpectName();
            } else if (p_.AcceptKeyword("DEFAULT")) {
                c.default_value = p_.ParseExpr();
            } else if (p_.AcceptKeyword("PRIMARY")) {
                p_.ExpectKeyword("KEY");
                if (!p_.AcceptKeyword("CLUSTERED")) p_.AcceptKeyword("NONCLUSTERED");
                c.primary_key = true;
            } else if (p_.AcceptKeyword("UNIQUE")) {
                if (!p_.AcceptKeyword("CLUSTERED")) p_.AcceptKeyword("NONCLUSTERED");
                table.uniques.push_back({"", {KeyColumn{c.name, false}}});
            } else if (p_.IsKeyword("ROWGUIDCOL")) {
                p_.Next();
            } else if (p_.IsKeyword("REFERENCES") || p_.IsKeyword("CHECK") || p_.IsKeyword("FOREIGN")) {
                RefuseUnsupported("A FOREIGN KEY or CHECK constraint");
            } else {
                break;
            }
        }
        if (c.primary_key) {
            if (!table.key.empty()) p_.Fail();
            table.key.push_back(KeyColumn{c.name, false});
        }
        table.columns.push_back(std::move(c));
    }

    std::int64_t ParseSignedInteger() {
        bool negative = p_.AcceptSymbol("-");
        const Token& n = p_.Peek();
        if (n.kind != TokenKind::Integer || n.text.size() > 18) p_.Fail();
        std::int64_t v = std::stoll(p_.TakeText());
        return negative ? -v : v;
    }

    // "(column, …, constraint, …)" of CREATE TABLE and DECLARE @t TABLE.
    void ParseTableBody(CreateTableStmt& table) {
        p_.ExpectSymbol("(");
        do {
            if (p_.AcceptKeyword("CONSTRAINT")) {
                ParseTableConstraint(table, p_.ExpectName());
            } else if (p_.IsKeyword("PRIMARY") || p_.IsKeyword("UNIQUE") || p_.IsKeyword("FOREIGN") ||
                       p_.IsKeyword("CHECK")) {
                ParseTableConstraint(table, "");
            } else {
                ParseColumnDecl(table);
            }
        } while (p_.AcceptSymbol(","));
        p_.ExpectSymbol(")");
    }

    // DECLARE @t [AS] TABLE (…).
    bool DeclaresTable() const {
        return p_.Peek(1).kind == TokenKind::Variable &&
               (p_.IsKeyword("TABLE", 2) || (p_.IsKeyword("AS", 2) && p_.IsKeyword("TABLE", 3)));
    }

    CreateTableStmt ParseTableVariable() {
        p_.Next();
        CreateTableStmt table;
        table.table.name = TableVariableName(p_.TakeText());
        table.variable = true;
        p_.AcceptKeyword("AS");
        p_.ExpectKeyword("TABLE");
        ParseTableBody(table);
        return table;
    }

    void ParseTableConstraint(CreateTableStmt& table, std::string name) {
        if (p_.AcceptKeyword("PRIMARY")) {
            p_.ExpectKeyword("KEY");
            if (!p_.AcceptKeyword("CLUSTERED")) p_.AcceptKeyword("NONCLUSTERED");
            if (!table.key.empty()) p_.Fail();
            table.key_name = std::move(name);
            table.key = ParseKeyColumns();
        } else if (p_.AcceptKeyword("UNIQUE")) {
            if (!p_.AcceptKeyword("CLUSTERED")) p_.AcceptKeyword("NONCLUSTERED");
            table.uniques.push_back({std::move(name), ParseKeyColumns()});
        } else if (p_.IsKeyword("FOREIGN") || p_.IsKeyword("CHECK")) {
            RefuseUnsupported("A FOREIGN KEY or CHECK constraint");
        } else {
            p_.Fail();
        }
        SkipStorageOptions();
    }

    void ParseCreate(Statement& s) {
        p_.Next();
        if (p_.AcceptKeyword("TABLE")) {
            CreateTableStmt table;
            table.table = p_.ParseObjectName();
            ParseTableBody(table);
            SkipStorageOptions();
            s.node = std::move(table);
            return;
        }
        if (p_.IsKeyword("VIEW")) {
            p_.Next();
            CreateViewStmt view;
            view.view = p_.ParseObjectName();
            if (p_.IsSymbol("(")) view.columns = ParseNameList();
            if (p_.AcceptKeyword("WITH")) {
                // ENCRYPTION, SCHEMABINDING, VIEW_METADATA: they do not change what the view returns.
                do {
                    if (!p_.AcceptKeyword("ENCRYPTION") && !p_.AcceptKeyword("SCHEMABINDING") &&
                        !p_.AcceptKeyword("VIEW_METADATA"))
                        p_.Fail();
                } while (p_.AcceptSymbol(","));
            }
            p_.ExpectKeyword("AS");
            std::uint32_t start = p_.Peek().pos;
            view.query = std::make_unique<Query>(p_.ParseStatementQuery());
            std::uint32_t end = p_.Peek().pos;
            // The definition ends at the last token of the query.
            std::string_view text = p_.Text().substr(start, end - start);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                                     text.back() == '\t' || text.back() == ';'))
                text.remove_suffix(1);
            view.definition = std::string(text);
            s.node = std::move(view);
            return;
        }
        CreateIndexStmt index;
        if (p_.AcceptKeyword("UNIQUE")) index.unique = true;
        if (!p_.AcceptKeyword("CLUSTERED")) p_.AcceptKeyword("NONCLUSTERED");
        for (std::string_view other :
             {"PROCEDURE", "PROC", "FUNCTION", "TRIGGER", "SEQUENCE", "TYPE", "SYNONYM", "SCHEMA", "DATABASE", "LOGIN",
              "USER", "ROLE", "STATISTICS", "ASSEMBLY", "XML", "FULLTEXT", "SPATIAL", "COLUMNSTORE"})
            if (p_.IsKeyword(other)) RefuseUnsupported(fmt::format("CREATE {}", UpperAscii(p_.Peek().text)));
        p_.ExpectKeyword("INDEX");
        index.index = p_.ExpectName();
        p_.ExpectKeyword("ON");
        index.table = p_.ParseObjectName();
        index.columns = ParseKeyColumns();
        if (p_.IsKeyword("WITH") && p_.IsSymbol("(", 1)) {
            p_.Next();
            p_.Next();
            while (!p_.AcceptSymbol(")")) {
                if (p_.AtEnd()) p_.Fail();
                p_.Next();
            }
        }
        SkipStorageOptions();
        s.node = std::move(index);
    }

    AlterTableAddKeyStmt ParseAlter() {
        p_.Next();
        p_.ExpectKeyword("TABLE");
        AlterTableAddKeyStmt alter;
        alter.table = p_.ParseObjectName();
        if (p_.AcceptKeyword("WITH")) {
            if (!p_.AcceptKeyword("NOCHECK")) p_.ExpectKeyword("CHECK");
        }
        if (!p_.IsKeyword("ADD")) RefuseUnsupported("This ALTER TABLE form");
        p_.Next();
        if (p_.AcceptKeyword("CONSTRAINT")) alter.key_name = p_.ExpectName();
        if (p_.AcceptKeyword("PRIMARY")) {
            p_.ExpectKeyword("KEY");
        } else if (p_.AcceptKeyword("UNIQUE")) {
            alter.unique_only = true;
        } else {
            RefuseUnsupported("This ALTER TABLE form");
        }
        if (!p_.AcceptKeyword("CLUSTERED")) p_.AcceptKeyword("NONCLUSTERED");
        alter.key = ParseKeyColumns();
        SkipStorageOptions();
        return alter;
    }

    DropStmt ParseDrop() {
        p_.Next();
        DropStmt drop;
        if (p_.AcceptKeyword("TABLE")) {
            drop.kind = ObjectKind::Table;
        } else if (p_.AcceptKeyword("VIEW")) {
            drop.kind = ObjectKind::View;
        } else if (p_.AcceptKeyword("INDEX")) {
            drop.kind = ObjectKind::Index;
        } else {
            p_.Fail();
        }
        if (p_.IsKeyword("IF") && p_.IsKeyword("EXISTS", 1)) {
            p_.Next();
            p_.Next();
            drop.if_exists = true;
        }
        if (drop.kind == ObjectKind::Index) {
            ObjectName name = p_.ParseObjectName();
            if (p_.AcceptKeyword("ON")) {
                drop.index_table = p_.ParseObjectName().name;
            } else {
                if (name.schema.empty()) p_.Fail();
                drop.index_table = name.schema;  // DROP INDEX table.index
                name.schema.clear();
            }
            drop.names.push_back(std::move(name));
            return drop;
        }
        do {
            drop.names.push_back(p_.ParseObjectName());
        } while (p_.AcceptSymbol(","));
        return drop;
    }

    DeclareStmt ParseDeclare() {
        p_.Next();
        DeclareStmt decl;
        do {
            const Token& v = p_.Peek();
            if (v.kind == TokenKind::Name && !v.reserved &&
                (p_.IsKeyword("CURSOR", 1) || p_.IsKeyword("INSENSITIVE", 1) || p_.IsKeyword("SCROLL", 1)))
                RefuseUnsupported("A cursor");
            if (v.kind != TokenKind::Variable || v.text.starts_with("@@")) p_.Fail();
            DeclareStmt::Var var;
            var.name = p_.Next().text;
            p_.AcceptKeyword("AS");
            if (p_.IsKeyword("CURSOR")) RefuseUnsupported("A cursor variable");
            var.type = p_.ParseType();
            if (p_.AcceptSymbol("=")) var.init = p_.ParseExpr();
            decl.vars.push_back(std::move(var));
        } while (p_.AcceptSymbol(","));
        return decl;
    }

    void ParseSet(Statement& s) {
        p_.Next();
        const Token& t = p_.Peek();
        if (t.kind == TokenKind::Variable) {
            SetVarStmt set;
            ExprPtr target = VariableExpr(t.text, t.pos);
            set.variable = p_.Next().text;
            const std::string op = p_.ExpectAssignment();
            set.value = CompoundAssignedValue(op, std::move(target), p_.ParseExpr());
            s.node = std::move(set);
            return;
        }
        if (t.kind != TokenKind::Name) p_.Fail();
        SetOptionStmt opt;
        opt.option = UpperAscii(p_.Next().text);
        if (opt.option == "IDENTITY_INSERT") {
            opt.table = p_.ParseObjectName();
        } else if (opt.option == "DATEFIRST") {
            opt.value = p_.ParseExpr();
            s.node = std::move(opt);
            return;
        } else if (opt.option == "TRANSACTION") {
            // SET TRANSACTION ISOLATION LEVEL …: the embedded database is always serializable.
            p_.ExpectKeyword("ISOLATION");
            p_.ExpectKeyword("LEVEL");
            while (p_.Peek().kind == TokenKind::Name && !p_.Peek().reserved) p_.Next();
            s.node = std::move(opt);
            return;
        } else {
            static constexpr std::string_view kOptions[] = {
                "NOCOUNT",           "XACT_ABORT",         "ANSI_NULLS",           "ANSI_WARNINGS",
                "QUOTED_IDENTIFIER", "ARITHABORT",         "ANSI_PADDING",         "CONCAT_NULL_YIELDS_NULL",
                "ANSI_NULL_DFLT_ON", "NUMERIC_ROUNDABORT", "IMPLICIT_TRANSACTIONS"};
            bool known = false;
            for (auto o : kOptions) known = known || o == opt.option;
            if (!known) RefuseUnsupported(fmt::format("SET {}", opt.option));
            while (p_.AcceptSymbol(",")) {  // SET ANSI_NULLS, QUOTED_IDENTIFIER ON
                std::string more = UpperAscii(p_.ExpectName());
                bool ok = false;
                for (auto o : kOptions) ok = ok || o == more;
                if (!ok) RefuseUnsupported(fmt::format("SET {}", more));
            }
        }
        if (p_.AcceptKeyword("ON")) {
            opt.on = true;
        } else if (!p_.AcceptKeyword("OFF")) {
            p_.Fail();
        }
        if (opt.option == "IMPLICIT_TRANSACTIONS" && opt.on) RefuseUnsupported("SET IMPLICIT_TRANSACTIONS ON");
        s.node = std::move(opt);
    }

    IfStmt ParseIf() {
        p_.Next();
        IfStmt st;
        st.condition = p_.ParseExpr();
        st.then_branch.push_back(ParseStatement(false));
        while (p_.AcceptSymbol(";")) {
        }
        if (p_.AcceptKeyword("ELSE")) st.else_branch.push_back(ParseStatement(false));
        return st;
    }

    RaiseStmt ParseRaise() {
        p_.Next();
        p_.ExpectSymbol("(");
        RaiseStmt raise;
        ParseThreeValues(raise.message, raise.severity, raise.state);
        while (p_.AcceptSymbol(",")) raise.arguments.push_back(p_.ParseExpr());
        p_.ExpectSymbol(")");
        if (p_.AcceptKeyword("WITH")) {  // LOG, NOWAIT, SETERROR: where the message goes, not what it is
            do {
                if (!p_.AcceptKeyword("LOG") && !p_.AcceptKeyword("NOWAIT")) p_.ExpectKeyword("SETERROR");
            } while (p_.AcceptSymbol(","));
        }
        return raise;
    }

    ThrowStmt ParseThrow() {
        p_.Next();
        ThrowStmt th;
        const Token& t = p_.Peek();
        if (t.kind == TokenKind::End || p_.IsSymbol(";") || (t.kind == TokenKind::Name && t.reserved) ||
            p_.IsKeyword("GO"))
            return th;
        ParseThreeValues(th.number, th.message, th.state);
        return th;
    }

    // a, b, c: RAISERROR's and THROW's message (or number), severity (or message) and state.
    void ParseThreeValues(ExprPtr& first, ExprPtr& second, ExprPtr& third) {
        first = p_.ParseExpr();
        p_.ExpectSymbol(",");
        second = p_.ParseExpr();
        p_.ExpectSymbol(",");
        third = p_.ParseExpr();
    }

    void ParseBegin(Statement& s) {
        p_.Next();
        if (p_.AcceptKeyword("TRY")) {
            TryStmt st;
            st.body = ParseList(true);
            p_.ExpectKeyword("END");
            p_.ExpectKeyword("TRY");
            p_.ExpectKeyword("BEGIN");
            p_.ExpectKeyword("CATCH");
            st.handler = ParseList(true);
            p_.ExpectKeyword("END");
            p_.ExpectKeyword("CATCH");
            s.node = std::move(st);
            return;
        }
        if (p_.AcceptKeyword("TRAN") || p_.AcceptKeyword("TRANSACTION")) {
            s.node = TransactionStmt{TransactionStmt::Kind::Begin, TransactionName()};
            return;
        }
        BlockStmt block;
        block.body = ParseList(true);
        p_.ExpectKeyword("END");
        s.node = std::move(block);
    }

    // A transaction's or savepoint's optional name: a bracketed name, a variable, or a plain name that starts
    // no statement; empty when none follows.
    std::string TransactionName() {
        const Token& t = p_.Peek();
        if (t.kind == TokenKind::QuotedName || t.kind == TokenKind::Variable ||
            (t.kind == TokenKind::Name && !t.reserved && !p_.IsKeyword("GO")))
            return std::string(p_.Next().text);
        return {};
    }

    ExecStmt ParseExecBody() {
        ExecStmt exec;
        exec.procedure = p_.ParseObjectName();
        while (!p_.AtEnd() && !p_.IsSymbol(";") && !(p_.Peek().kind == TokenKind::Name && p_.Peek().reserved)) {
            std::string name;
            if (p_.Peek().kind == TokenKind::Variable && p_.IsSymbol("=", 1)) {
                name = p_.Next().text;
                p_.Next();
            }
            exec.arguments.emplace_back(std::move(name), p_.ParseExpr());
            if (!p_.AcceptSymbol(",")) break;
        }
        return exec;
    }

    // The line of the text (from 1) at `pos`; statements are read in the order of their places, so the lines
    // are counted once.
    std::uint32_t LineOf(std::uint32_t pos) {
        const std::string_view text = p_.Text();
        for (; counted_to_ < pos && counted_to_ < text.size(); ++counted_to_)
            if (text[counted_to_] == '\n') ++line_;
        return line_;
    }

    ParserState& p_;
    int loops_ = 0;                 // WHILE statements around the statement being read
    std::uint32_t counted_to_ = 0;  // LineOf's place in the text and the line there
    std::uint32_t line_ = 1;
    std::uint32_t first_line_ = 1;  // the line where the current batch (after the last GO) starts
};

}  // namespace
}  // namespace detail

Batch Parse(std::string_view text, bool number_literals) {
    detail::ParserState state(text, number_literals);
    detail::StatementParser statements(state);
    Batch batch;
    batch.statements = statements.ParseList(false);
    return batch;
}

Query ParseQuery(std::string_view text) {
    detail::ParserState state(text);
    Query q = state.ParseStatementQuery();
    state.AcceptSymbol(";");
    if (!state.AtEnd()) state.Fail();
    return q;
}

}  // namespace qv::tsql
