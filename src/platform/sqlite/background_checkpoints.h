// The write-ahead logs of this library's connections folded back into their database files mostly on a
// thread of the process instead of inside a commit. Once a log holds enough frames, the commit that finds it
// so asks the thread to fold it (a passive checkpoint on a connection of the thread's own): the sync of the
// log's frames, which waits for the disk, and the copy of their pages then happen beside the calls. The
// commit that brings a log to SQLite's own threshold for an automatic checkpoint still folds it itself,
// as SQLite would, and by then little is left: that fold is the one that finds the whole log copied, so the
// next transaction starts the log over instead of letting it grow.
#pragma once

struct sqlite3;

namespace qv::sqlite {

// Folds the logs of the files attached to `db` as above, in place of SQLite's automatic checkpoint.
void CheckpointLogsInBackground(sqlite3* db);

}  // namespace qv::sqlite
