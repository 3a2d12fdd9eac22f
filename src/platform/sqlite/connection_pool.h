// Idle engine connections kept for the next client connection opened with the same options, so that a
// call neither opens, attaches and sets up its database files nor prepares its statements afresh.
// Nothing read is kept unchecked: SQLite re-reads a schema that changed, the catalog re-reads its views
// when a file's data version moves and a kept translation runs only while its settings and the objects it
// read are unchanged, so a kept connection sees every change made while it was idle; one whose files were
// replaced on disk is closed instead. Any thread (one mutex); a connection taken out is used
// by its one client only.
#pragma once

#include <memory>

#include "platform/sqlite/session.h"
#include "platform/sqlite/sqlite_connection.h"

namespace qv::sqlite {

struct EngineConnection {
    std::unique_ptr<SqliteConnection> connection;
    std::unique_ptr<EmbeddedSession> session;
};

// An idle connection made with `options`, started afresh (no session options, identity or IDENTITY_INSERT
// carried over), or a new one. Throws ado::ProviderError as SqliteConnection does.
EngineConnection TakeEngineConnection(const ConnectionOptions& options);

// Keeps `engine` for a later client when it is idle (no transaction, no statement running); closes it
// otherwise, and closes the least recently kept one when too many are kept.
void ReleaseEngineConnection(EngineConnection engine);

// Closes every kept connection, so that the next client opens its files afresh.
void CloseKeptConnections();

}  // namespace qv::sqlite
