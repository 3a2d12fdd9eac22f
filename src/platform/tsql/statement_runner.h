// The interpreter's per-batch state and one handler per kind of statement (queries and control flow
// in interpreter.cpp, changes in interpreter_dml.cpp, definitions in interpreter_ddl.cpp).
// One instance per RunBatch call; not shared between threads.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/tsql/ast.h"
#include "platform/tsql/emitter.h"
#include "platform/tsql/interpreter.h"
#include "platform/tsql/session.h"

namespace qv::tsql {

// `sql` as `emitter` emitted it (with `columns`, the result columns of a query), its parameters taking the
// values of the literals the emitter notes.
Translation EmittedTranslation(std::string sql, std::optional<std::vector<ado::ColumnInfo>> columns,
                               const Emitter& emitter);

class StatementRunner {
public:
    explicit StatementRunner(Session& session, std::function<void()> before_making = {})
        : session_(session), before_making_(std::move(before_making)) {
        SetRowCount(0);
    }

    void RunList(const std::vector<Statement>& list);
    void Run(const Statement& statement);
    bool XactAbort() const { return session_.options.xact_abort; }
    std::vector<ado::ResultSet> TakeResults() { return std::move(results_); }
    // Runs one translated query or change with `params` bound: a query gives its rows, a change its count.
    // The translation is noted for TakeTranslations.
    void RunTranslation(Translation translation, const std::vector<vb::Variant>& params);
    // Runs a translation kept from an earlier run the same way, without copying or noting it again; false
    // when it is an IF's condition that does not hold as it did.
    bool RunKept(const Translation& translation, const std::vector<vb::Variant>& params);
    // The translations the statements ran, in order (see RunBatch), when each one's parameters take text
    // literals only; nothing otherwise.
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
    // Makes the table of `made` and fills it with the rows of `query` (with `params` bound).
    void MakeAndFill(const MadeTable& made, const std::string& query, const std::vector<vb::Variant>& params);
    // Fills the table `made` names, just made, with the rows of `query`.
    void Fill(const MadeTable& made, const std::string& query, const std::vector<vb::Variant>& params);
    // Fills `table`, the table `made` names as the runtime stores it, with the rows of `query`.
    void FillStored(const TableSchema& table, const MadeTable& made, const std::string& query,
                    const std::vector<vb::Variant>& params);
    // Notes `translation`, just run with `params`, for TakeTranslations while each may be run again from its
    // translation: every parameter takes a text literal's value, and the batch has made no table yet.
    void Note(Translation translation, const std::vector<vb::Variant>& params);
    // Drops the table a DROP TABLE left standing (see replaced_), if any.
    void DropReplaced();
    // The object `name` of `database` that DROP TABLE or DROP VIEW (`kind`) drops; nothing when none stands
    // and `if_exists` passes over that. Refuses what the statement refuses.
    FoundObject ObjectToDrop(const std::string& database, const ObjectName& name, ObjectKind kind, bool if_exists);
    // Drops `found`, which ObjectToDrop answered for `name` of `database`.
    void DropFound(const TableSchema& found, const std::string& database, const ObjectName& name, ObjectKind kind,
                   bool if_exists);
    // Runs the kept drop of the table `name` (Translation::dropped).
    void DropKept(const ObjectName& name);
    // Lets the caller of RunBatch note what the translations looked up (before_making_), right before the
    // batch first makes or drops a table while its translations may be kept.
    void BeforeChangingObjects();
    // The value of `expr` converted to `type`, computed by the database.
    vb::Variant Evaluate(const Expr& expr, const SqlType& type);
    bool Holds(const Expr& condition);
    // The condition `condition` translated into a SELECT that gives 1 when it holds, and the values of its
    // parameters.
    std::pair<Translation, std::vector<vb::Variant>> ConditionQuery(const Expr& condition);
    // Whether the translated condition `query` holds with `params` bound.
    bool HoldsNow(const Translation& query, const std::vector<vb::Variant>& params);
    void SetRowCount(long count);
    // Records a statement that changed `count` rows (a closed result unless SET NOCOUNT ON).
    void Changed(long count);
    // The table an INSERT/UPDATE/DELETE writes to; views are refused.
    Source TargetTable(Emitter& emitter, const ObjectName& name, const std::string& alias, TableSchema& schema);
    void FailIfExists(Emitter& emitter, const ObjectName& name);
    // Refuses an INSERT into `schema`'s table, under SET IDENTITY_INSERT ON, that gives its IDENTITY column no
    // value or gives its values without a column list.
    void RefuseIdentityLeftOut(const InsertStmt& s, const TableSchema& schema);

    // Runs `text`, the value of EXEC (…) or of sp_executesql's statement, as a batch of its own on the same
    // session: its variables are its own, its results and its last row count join this batch's, and the SET
    // options it changes and the temporary tables it makes end with it.
    void RunDynamicBatch(const Expr& text);
    // Drops the tables `names` of tempdb that still stand.
    void DropTempTables(std::vector<std::string> names);
    // Notes a table SELECT … INTO or CREATE TABLE made in tempdb, which a dynamic batch drops when it ends.
    void NoteMadeTable(const TableSchema& schema);

public:
    // Drops the tables of the batch's table variables (at GO and when the batch ends, even by an error).
    void DropTableVariables();

private:
    Session& session_;
    Variables variables_;
    std::vector<ado::ResultSet> results_;
    std::vector<Translation> translations_;     // those run, while each may be run again from its translation
    bool translations_kept_ = true;             // false once one may not
    bool made_table_ = false;                   // a SELECT … INTO of the batch made its table
    bool dropped_table_ = false;                // a DROP of the batch that gives a translation dropped its table
    std::size_t statements_run_ = 0;            // IFs and the statements of the branches taken included
    std::function<void()> before_making_;       // see RunBatch
    std::optional<std::uint32_t> failed_line_;  // the line of the innermost statement an error left
    // @@ERROR of the next statement run: the number of the error a CATCH block now handles when that statement
    // is the block's first, else 0 (the statement before it ran without an error).
    int error_before_ = 0;
    std::vector<std::string> table_variables_;   // the tables of the batch's table variables
    std::vector<std::string> temp_tables_made_;  // the temporary tables the batch made (NoteMadeTable)
    // The SELECT … INTO that runs right after the statement now running, when one does (the next one of
    // its list, or what follows the IF or block whose last statement it is).
    const Query* following_into_ = nullptr;
    // The table a DROP TABLE left standing for the SELECT … INTO after it: that statement empties it when
    // it makes the same table (the schema, and the statements compiled against it, then stay as they
    // are), and drops it otherwise.
    FoundObject replaced_;
};

}  // namespace qv::tsql
