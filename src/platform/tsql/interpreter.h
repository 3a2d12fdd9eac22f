// Runs a parsed T-SQL batch statement by statement on a Session: control flow (IF/ELSE, BEGIN/END),
// variables, SET options, DDL, DML and queries emitted as SQLite SQL with T-SQL meaning.
// One call runs on the caller's thread; the Session must not be shared during the call.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/tsql/ast.h"
#include "platform/tsql/literal_reading.h"
#include "platform/tsql/session.h"

namespace qv::tsql {

// The table a SELECT … INTO makes: its name as written and its declaration (columns as the query gives them).
struct MadeTable {
    ObjectName target;
    TableSchema schema;
};

// One statement translated into SQLite SQL, ready to run again without being parsed and translated.
struct Translation {
    std::string sql;
    std::optional<std::vector<ado::ColumnInfo>> columns;  // a query's result columns; none for a change of rows
    // For each parameter of `sql`, the places of the batch's lifted literals whose value it takes
    // (Emitter::ParamLiterals), and how it reads them (Emitter::ParamReadings).
    std::vector<std::vector<std::int32_t>> literals;
    std::vector<LiteralReading> readings;
    // The condition of an IF (`sql` gives 1 when it holds) and whether it held: run again, the batch goes on
    // as it went only while it holds alike.
    std::optional<bool> held;
    // An IF's condition that only tests whether sysobjects lists a name: a name it cannot list is answered
    // false without running `sql`.
    std::optional<ListedNameTest> listed;
    // A SELECT … INTO: `sql` is its query, whose rows fill the table it makes.
    std::optional<MadeTable> made;
    // A DROP TABLE of one table in an IF's branch: the table as written (`sql` is empty).
    std::optional<ObjectName> dropped;
};

// Runs `batch` and returns one ResultSet per statement that gives one: a query gives its rows (also
// when empty), a statement that changes rows gives has_rows = false with records_affected (none under
// SET NOCOUNT ON). Throws ado::ProviderError; statements before the failing one keep their effect.
// When `translated` is given and the batch may be kept (MayKeepTranslation), it receives the translation of
// each statement run, in order (see RunTranslated): each IF's condition, then the statements of the branch
// taken; or nothing when one of them cannot be run again from its translation (it read a variable, a DROP
// of more than one table or of a table the SELECT … INTO after it makes again ran, or a statement ran after
// the batch made or dropped its table). A batch whose last statement run makes a table (SELECT … INTO) or
// drops one calls `before_making` right before that change, so that the caller can note what the
// translations looked up before the batch changed any object. A batch parsed with its literals numbered has
// its text literals bound as parameters (Emitter::LiftTextLiterals).
std::vector<ado::ResultSet> RunBatch(const Batch& batch, Session& session,
                                     std::vector<Translation>* translated = nullptr,
                                     const std::function<void()>& before_making = {});

// Whether RunBatch may hand back the translations of `batch`: one INSERT, UPDATE or DELETE, or queries (no
// variable assigned), SELECT … INTO and IF statements whose branches hold only such statements and DROPs.
bool MayKeepTranslation(const Batch& batch);

// Runs the translations that RunBatch handed back, one after the other, as the same text would run
// again under settings equal to those it was translated under (TranslationSettings): same results, same
// errors of the database. `params` holds, for each translation, the values of its parameters: those of
// the text literals Translation::literals names, in the text run now. Nothing when an IF's condition does
// not hold as it did (the batch would take the other branch): the statements before it only read, and the
// text must be run afresh.
std::optional<std::vector<ado::ResultSet>> RunTranslated(const std::vector<Translation>& translations, Session& session,
                                                         const std::vector<std::vector<vb::Variant>>& params);

}  // namespace qv::tsql
