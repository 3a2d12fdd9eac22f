// The interpreter's per-batch state and one handler per kind of statement (queries and control flow
// in interpreter.cpp, changes in interpreter_dml.cpp, definitions in interpreter_ddl.cpp).
// One instance per RunBatch call; not shared between threads.
#pragma once

#include <optional>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/tsql/ast.h"
#include "platform/tsql/emitter.h"
#include "platform/tsql/interpreter.h"
#include "platform/tsql/session.h"

namespace qv::tsql {

class StatementRunner {
public:
    explicit StatementRunner(Session& session) : session_(session) { SetRowCount(0); }

    void RunList(const std::vector<Statement>& list);
    void Run(const Statement& statement);
    bool XactAbort() const { return session_.options.xact_abort; }
    std::vector<ado::ResultSet> TakeResults() { return std::move(results_); }
    // Runs one translated query or change with `params` bound: a query gives its rows, a change its count.
    // The translation is noted for TakeTranslations.
    void RunTranslation(Translation translation, const std::vector<vb::Variant>& params);
    // Runs a translation kept from an earlier run the same way, without copying or noting it again.
    void RunKept(const Translation& translation, const std::vector<vb::Variant>& params);
    // The translations the statements ran, in order, when each one's parameters take text literals only;
    // nothing otherwise.
    std::vector<Translation> TakeTranslations();

    void RunNode(const SelectStmt& s);
    void RunNode(const InsertStmt& s);
    void RunNode(const UpdateStmt& s);
    void RunNode(const DeleteStmt& s);
    void RunNode(const TruncateStmt& s);
    void RunNode(const CreateTableStmt& s);
    void RunNode(const AlterTableAddKeyStmt& s);
    void RunNode(const CreateIndexStmt& s);
    void RunNode(const CreateViewStmt& s);
    void RunNode(const DropStmt& s);
    void RunNode(const DeclareStmt& s);
    void RunNode(const SetVarStmt& s);
    void RunNode(const SetOptionStmt& s);
    void RunNode(const ExecStmt& s);
    void RunNode(const TransactionStmt& s);
    void RunNode(const IfStmt& s);
    void RunNode(const BlockStmt& s);
    void RunNode(const WhileStmt& s);
    void RunNode(const LoopJumpStmt& s);
    void RunNode(const PrintStmt& s);
    void RunNode(const GoStmt& s);
    void RunNode(const TryStmt& s);
    void RunNode(const RaiseStmt& s);
    void RunNode(const ThrowStmt& s);

private:
    void SelectInto(const Query& query);
    // Drops the table a DROP TABLE left standing (see replaced_), if any.
    void DropReplaced();
    // The value of `expr` converted to `type`, computed by the database.
    vb::Variant Evaluate(const Expr& expr, const SqlType& type);
    bool Holds(const Expr& condition);
    void SetRowCount(long count);
    // Records a statement that changed `count` rows (a closed result unless SET NOCOUNT ON).
    void Changed(long count);
    // The table an INSERT/UPDATE/DELETE writes to; views are refused.
    Source TargetTable(Emitter& emitter, const ObjectName& name, const std::string& alias, TableSchema& schema);
    void FailIfExists(Emitter& emitter, const ObjectName& name);

public:
    // Drops the tables of the batch's table variables (at GO and when the batch ends, even by an error).
    void DropTableVariables();

private:
    Session& session_;
    Variables variables_;
    std::vector<ado::ResultSet> results_;
    std::vector<Translation> translations_;     // those run, while each may be run again from its translation
    bool translations_kept_ = true;             // false once one may not
    std::optional<std::uint32_t> failed_line_;  // the line of the innermost statement an error left
    std::vector<std::string> table_variables_;  // the tables of the batch's table variables
    // The SELECT … INTO that runs right after the statement now running, when one does (the next one of
    // its list, or what follows the IF or block whose last statement it is).
    const Query* following_into_ = nullptr;
    // The table a DROP TABLE left standing for the SELECT … INTO after it: that statement empties it when
    // it makes the same table (the schema, and the statements compiled against it, then stay as they
    // are), and drops it otherwise.
    std::optional<TableSchema> replaced_;
};

}  // namespace qv::tsql
