// The process-wide keepers of open database files. Any thread (one mutex).
#include "platform/sqlite/file_keeper.h"

#include <sqlite3.h>

#include <functional>
#include <list>
#include <map>
#include <mutex>

#include "platform/sqlite/engine_start.h"

namespace qv::sqlite {
namespace {

constexpr std::size_t kFoldersKept = 4;

struct Keeper {
    std::filesystem::path folder;
    std::vector<std::filesystem::path> files;
    std::vector<sqlite3*> handles;

    ~Keeper() {
        for (sqlite3* handle : handles) sqlite3_close_v2(handle);
    }
};

struct Keepers {
    std::mutex mutex;
    std::list<Keeper> kept;                       // most recently used first
    std::map<std::filesystem::path, int> in_use;  // files of open SQLite connections, by their number
};

Keepers& TheKeepers() {
    static Keepers* keepers = new Keepers;  // never destroyed: connections may close during exit
    return *keepers;
}

sqlite3* HoldOpen(const std::filesystem::path& file) {
    sqlite3* handle = nullptr;
    StartEngine();
    if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, 1000);
    // A read of the header maps the WAL index without parsing the schema; the connection then stays
    // idle, holding no lock.
    sqlite3_exec(handle, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    return handle;
}

// Whether this process holds `file` open. The keepers' lock is held.
bool Held(const Keepers& keepers, const std::filesystem::path& file) {
    if (keepers.in_use.contains(file)) return true;
    for (const Keeper& keeper : keepers.kept)
        for (const auto& kept : keeper.files)
            if (kept == file) return true;
    return false;
}

}  // namespace

void KeepFilesOpen(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files) {
    Keepers& keepers = TheKeepers();
    std::lock_guard lock(keepers.mutex);
    for (auto it = keepers.kept.begin(); it != keepers.kept.end(); ++it) {
        if (it->folder == folder) {
            for (const auto& file : files) {
                bool held = false;
                for (const auto& f : it->files) held = held || f == file;
                if (held) continue;
                if (sqlite3* handle = HoldOpen(file)) {
                    it->files.push_back(file);
                    it->handles.push_back(handle);
                }
            }
            keepers.kept.splice(keepers.kept.begin(), keepers.kept, it);
            return;
        }
    }
    Keeper& keeper = keepers.kept.emplace_front();
    keeper.folder = folder;
    for (const auto& file : files) {
        if (sqlite3* handle = HoldOpen(file)) {
            keeper.files.push_back(file);
            keeper.handles.push_back(handle);
        }
    }
    while (keepers.kept.size() > kFoldersKept) keepers.kept.pop_back();
}

bool LookWhileUnheld(const std::filesystem::path& file, const std::function<void()>& look) {
    Keepers& keepers = TheKeepers();
    std::lock_guard lock(keepers.mutex);
    if (Held(keepers, file)) return false;
    look();
    return true;
}

void HoldFilesInUse(const std::vector<std::filesystem::path>& files,
                    const std::function<void(const std::filesystem::path&)>& check) {
    Keepers& keepers = TheKeepers();
    std::lock_guard lock(keepers.mutex);
    if (check)
        for (const auto& file : files)
            if (!Held(keepers, file)) check(file);
    for (const auto& file : files) ++keepers.in_use[file];
}

void LetFilesGo(const std::vector<std::filesystem::path>& files) {
    Keepers& keepers = TheKeepers();
    std::lock_guard lock(keepers.mutex);
    for (const auto& file : files)
        if (const auto found = keepers.in_use.find(file); found != keepers.in_use.end() && --found->second == 0)
            keepers.in_use.erase(found);
}

}  // namespace qv::sqlite
