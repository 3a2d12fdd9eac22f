// The write-ahead logs of this library's connections folded back into their database files mostly on a
// thread of the process instead of inside a commit. Once a log holds enough frames, the commit that finds it
// so asks the thread to fold it (a passive checkpoint on a connection of the thread's own): the sync of the
// log's frames, which waits for the disk, and the copy of their pages then happen beside the calls. The
// commit that brings a log to 4,000 frames still folds it itself, as SQLite's automatic checkpoint would
// (SQLite's own comes at 1,000), and by then little is left: that fold is the one that finds the whole log
// copied, so the next transaction starts the log over instead of letting it grow. It waits for the disk
// (the frames since the thread's last fold, and the database file's own sync), so it comes a quarter as
// often as SQLite's: a busy file's log takes up to 16 MB.
#pragma once

struct sqlite3;

namespace qv::sqlite {

// Folds the logs of the files attached to `db` as above, in place of SQLite's automatic checkpoint.
void CheckpointLogsInBackground(sqlite3* db);

}  // namespace qv::sqlite
