// The SQLite statements this thread's embedded connections compiled and ran, counted so that a caller can
// tell what one call cost and whether the kept statements served it: take a copy before the call and
// subtract. One tally per thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::sqlite {

struct StatementTally {
    std::uint64_t prepares = 0;    // statements compiled from their text to be kept for reuse
    std::uint64_t reprepares = 0;  // kept statements that SQLite compiled again because a schema changed
    std::uint64_t executions = 0;  // kept statements run
    // Transaction control and schema changes, run straight from their text (compiled every time).
    std::uint64_t direct = 0;
    std::uint64_t object_reads = 0;  // names looked up in a file's catalogue (an object with its columns)
    // When set, the text of every statement compiled to be kept goes to prepared_texts, and that of every
    // kept statement run to executed_texts.
    bool keep_texts = false;
    std::vector<std::string> prepared_texts;
    std::vector<std::string> executed_texts;
};

// This thread's tally.
StatementTally& Statements();

// Counts one statement compiled from `sql`.
void CountPrepare(const std::string& sql);
// Counts one run of `sql` on this thread (and keeps its text when texts are kept).
void CountExecution(const std::string& sql);

}  // namespace qv::sqlite
