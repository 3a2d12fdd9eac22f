// Runs a parsed T-SQL batch statement by statement on a Session: control flow (IF/ELSE, BEGIN/END),
// variables, SET options, DDL, DML and queries emitted as SQLite SQL with T-SQL meaning.
// One call runs on the caller's thread; the Session must not be shared during the call.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/tsql/ast.h"
#include "platform/tsql/literal_reading.h"
#include "platform/tsql/session.h"

namespace qv::tsql {

// One statement translated into SQLite SQL, ready to run again without being parsed and translated.
struct Translation {
    std::string sql;
    std::optional<std::vector<ado::ColumnInfo>> columns;  // a query's result columns; none for a change of rows
    // For each parameter of `sql`, the places of the batch's lifted literals whose value it takes
    // (Emitter::ParamLiterals), and how it reads them (Emitter::ParamReadings).
    std::vector<std::vector<std::int32_t>> literals;
    std::vector<LiteralReading> readings;
};

// Runs `batch` and returns one ResultSet per statement that gives one: a query gives its rows (also
// when empty), a statement that changes rows gives has_rows = false with records_affected (none under
// SET NOCOUNT ON). Throws ado::ProviderError; statements before the failing one keep their effect.
// When `translated` is given and the batch is queries only or one INSERT, UPDATE or DELETE, that read no
// variable, it receives each statement's translation in order (see RunTranslated), or nothing when one of them cannot
// be run again from its translation. A batch parsed with its literals numbered has its text literals bound as
// parameters (Emitter::LiftTextLiterals).
std::vector<ado::ResultSet> RunBatch(const Batch& batch, Session& session,
                                     std::vector<Translation>* translated = nullptr);

// Whether RunBatch may hand back the translations of `batch`: it is one or more queries (no SELECT INTO,
// no variable assigned), or one INSERT, UPDATE or DELETE.
bool MayKeepTranslation(const Batch& batch);

// Runs the translations that RunBatch handed back, one after the other, as the same text would run
// again under settings equal to those it was translated under (TranslationSettings): same results, same
// errors of the database. `params` holds, for each translation, the values of its parameters: those of
// the text literals Translation::literals names, in the text run now.
std::vector<ado::ResultSet> RunTranslated(const std::vector<Translation>& translations, Session& session,
                                          const std::vector<std::vector<vb::Variant>>& params);

}  // namespace qv::tsql
