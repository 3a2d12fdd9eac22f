// Write-ahead logs folded on a thread of the process (see background_checkpoints.h).
#include "platform/sqlite/background_checkpoints.h"

#include <pthread.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sqlite/file_keeper.h"

namespace qv::sqlite {
namespace {

// The frames of a log at which the commit folds it itself (SQLite's own automatic checkpoint comes at 1,000).
constexpr int kFoldedByTheCommit = 4000;
// A log of this many frames is given to the thread, and again each time it has grown by kAskedAgainAfter.
constexpr int kFoldedBeside = 600;
constexpr int kAskedAgainAfter = 300;

struct Folder {
    std::mutex lock;     // guards the members below
    std::mutex working;  // held by the thread while it is inside SQLite
    std::condition_variable asked;
    std::deque<std::string> files;                              // logs to fold, each once
    std::map<std::string, int, std::less<>> frames_when_asked;  // by file
    bool started = false;
    bool stopping = false;
    pthread_t thread{};
};

std::atomic<Folder*> the_folder{nullptr};

// A child of fork() has none of its parent's threads: it starts from a folder of its own (the parent's
// copy, its locks held by the fork, is left alone). The fork waits until the thread is outside SQLite, so
// that the child never inherits one of SQLite's own locks held.
void RegisterForkHandlers() {
    ::pthread_atfork(
        [] {
            Folder& f = *the_folder.load();
            f.working.lock();
            f.lock.lock();
        },
        [] {
            Folder& f = *the_folder.load();
            f.lock.unlock();
            f.working.unlock();
        },
        [] { the_folder.store(new Folder); });
}

Folder& TheFolder() {
    // Never destroyed: a commit may end while the process ends.
    static const bool made = [] {
        the_folder.store(new Folder);
        RegisterForkHandlers();
        return true;
    }();
    (void)made;
    return *the_folder.load();
}

// Folds what it can of `file`'s log on a connection of its own, waiting for nobody. The file counts as held
// by this process while the connection is open (see file_keeper.h).
void Fold(const std::string& file) {
    const std::vector<std::filesystem::path> files{file};
    HoldFilesInUse(files);
    sqlite3* db = nullptr;
    // A connection uses the log from its first read on.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close_v2(db);
    LetFilesGo(files);
}

void* Run(void*) {
    Folder& f = TheFolder();
    std::unique_lock held(f.lock);
    for (;;) {
        f.asked.wait(held, [&] { return f.stopping || !f.files.empty(); });
        if (f.stopping) return nullptr;
        const std::string file = std::move(f.files.front());
        f.files.pop_front();
        held.unlock();
        {
            const std::lock_guard inside(f.working);
            Fold(file);
        }
        held.lock();
    }
}

// Ends the thread and waits for the fold it is in; nothing is asked of it afterwards.
void Stop() {
    Folder& f = TheFolder();
    {
        const std::lock_guard held(f.lock);
        f.stopping = true;
        if (!f.started) return;
        f.started = false;
    }
    f.asked.notify_all();
    ::pthread_join(f.thread, nullptr);
}

struct StopAtExit {
    ~StopAtExit() { Stop(); }
};

// Starts the thread with every signal blocked: signals meant for the program reach the program's threads.
bool Start(Folder& f) {
    static StopAtExit stop_at_exit;
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const bool started = ::pthread_create(&f.thread, nullptr, Run, nullptr) == 0;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (started) ::pthread_setname_np(f.thread, "qv-checkpoints");
    return started;
}

void Ask(const char* file, int frames) {
    Folder& f = TheFolder();
    {
        const std::lock_guard held(f.lock);
        if (f.stopping) return;
        auto known = f.frames_when_asked.find(file);
        if (known == f.frames_when_asked.end()) known = f.frames_when_asked.emplace(file, 0).first;
        int& last = known->second;
        // Once for each stretch the log grew by, and again when it has started over.
        if (last != 0 && frames >= last && frames < last + kAskedAgainAfter) return;
        last = frames;
        if (std::find(f.files.begin(), f.files.end(), file) != f.files.end()) return;
        // Without the thread the commits fold the log as SQLite would.
        if (!f.started && !(f.started = Start(f))) return;
        f.files.emplace_back(file);
    }
    f.asked.notify_one();
}

int AfterCommit(void*, sqlite3* db, const char* schema, int frames) {
    if (frames >= kFoldedByTheCommit)
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else if (frames >= kFoldedBeside)
        Ask(sqlite3_db_filename(db, schema), frames);
    return SQLITE_OK;
}

}  // namespace

void CheckpointLogsInBackground(sqlite3* db) {
    sqlite3_wal_hook(db, AfterCommit, nullptr);
}

}  // namespace qv::sqlite
