// The thread's tally of statements. One thread.
#include "platform/sqlite/statement_tally.h"

#include "platform/system/thread_state.h"

namespace qv::sqlite {

StatementTally& Statements() {
    return ThreadState<StatementTally>();
}

void CountPrepare(const std::string& sql) {
    StatementTally& tally = Statements();
    ++tally.prepares;
    if (tally.keep_texts) tally.prepared_texts.push_back(sql);
}

void CountExecution(const std::string& sql) {
    StatementTally& tally = Statements();
    ++tally.executions;
    if (tally.keep_texts) tally.executed_texts.push_back(sql);
}

}  // namespace qv::sqlite
