// Change events of watched folders (see path_watch.h).
#include "platform/system/path_watch.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace qv::platform {
namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kContentEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;
constexpr std::uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
// Past this many paths looked at once, the count of them starts again.
constexpr std::size_t kLookedAtOnceAtMost = 4096;

// A name in a watched folder that looks depend on.
struct Interest {
    std::uint64_t entry_changes = 0;    // made, removed or renamed
    std::uint64_t content_changes = 0;  // those, and written or attributes set
    bool on_the_way = false;            // a folder on the way to a watched path
};

struct Folder {
    int descriptor = -1;       // the kernel's watch
    bool unwatchable = false;  // it, or a folder on the way, could not be watched: asked again after a drop
    std::uint32_t events = 0;
    std::uint64_t entries = 0;  // entries made, removed or renamed under any name
    std::map<std::string, Interest, std::less<>> names;
};

// The process's one queue of change events and the counts its events moved. The counts are kept until a
// folder on the way to a watched path changes, or the queue overflows: then the whole queue is dropped, every
// mark made before says "changed", and the next marks watch afresh.
struct Watcher {
    std::mutex lock;
    std::unordered_set<std::string> looked_at_once;  // paths asked for once, not watched yet
    int queue = -1;
    bool failed = false;         // the kernel gave no queue: no path is watched
    std::uint64_t instance = 0;  // the queue the counts belong to; 0 while there is none
    std::uint64_t queues_made = 0;
    std::map<std::string, std::unique_ptr<Folder>, std::less<>> folders;  // by path
    std::unordered_map<int, Folder*> by_descriptor;
};

Watcher& TheWatcher() {
    // Never destroyed: threads may look at files while the process ends.
    static Watcher* const watcher = new Watcher;
    return *watcher;
}

void Drop(Watcher& w) {
    if (w.queue >= 0) ::close(w.queue);
    w.queue = -1;
    w.instance = 0;
    w.by_descriptor.clear();
    w.folders.clear();
}

// A forked child shares the parent's queue: it drops its copy (the parent keeps reading it) and makes its own.
void RegisterForkHandlers() {
    ::pthread_atfork([] { TheWatcher().lock.lock(); }, [] { TheWatcher().lock.unlock(); },
                     [] {
                         Watcher& w = TheWatcher();
                         Drop(w);
                         w.lock.unlock();
                     });
}

bool Open(Watcher& w) {
    if (w.queue >= 0) return true;
    if (w.failed) return false;
    static std::once_flag fork_handlers;
    std::call_once(fork_handlers, RegisterForkHandlers);
    w.queue = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (w.queue < 0) {
        w.failed = true;
        return false;
    }
    w.instance = ++w.queues_made;
    return true;
}

// File systems whose every change made on this machine reaches inotify (Linux's numbers for them).
bool ReportsEveryChange(const char* folder) {
    struct statfs info {};
    if (::statfs(folder, &info) != 0) return false;
    switch (static_cast<std::uint32_t>(info.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // XFS
        case 0x9123683E:  // btrfs
        case 0x01021994:  // tmpfs
        case 0xF2F52010:  // F2FS
        case 0x2FC12FC1:  // ZFS
        case 0x794C7630:  // overlayfs
            return true;
        default: return false;
    }
}

Folder& FolderAt(Watcher& w, const std::string& dir) {
    auto& slot = w.folders[dir];
    if (!slot) slot = std::make_unique<Folder>();
    return *slot;
}

// The watched folder `dir` with at least `events` watched; nothing when it cannot be watched.
Folder* Watch(Watcher& w, const std::string& dir, std::uint32_t events) {
    Folder& folder = FolderAt(w, dir);
    if (folder.descriptor >= 0 && (folder.events & events) == events) return &folder;
    if (folder.descriptor < 0 && !ReportsEveryChange(dir.c_str())) return nullptr;
    // A symbolic link is not followed: what it names could change without an event here.
    const int descriptor =
        ::inotify_add_watch(w.queue, dir.c_str(), events | kSelfEvents | IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD);
    if (descriptor < 0) return nullptr;
    const auto [known, added] = w.by_descriptor.emplace(descriptor, &folder);
    if (known->second != &folder) return nullptr;  // the folder of another path (a bind mount): watched once
    folder.descriptor = descriptor;
    folder.events |= events;
    folder.unwatchable = false;
    return &folder;
}

// Watches each folder on the way to `dir` for the next folder's name.
bool WatchTheWay(Watcher& w, const fs::path& dir) {
    fs::path parent = dir.root_path();
    for (const fs::path& part : dir.relative_path()) {
        Folder* folder = Watch(w, parent.native(), kEntryEvents);
        if (!folder) return false;
        folder->names[part.native()].on_the_way = true;
        parent /= part;
    }
    return true;
}

// Counts one event; false when it dropped the queue.
bool Note(Watcher& w, const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) return Drop(w), false;
    const auto found = w.by_descriptor.find(event.wd);
    if (found == w.by_descriptor.end()) return true;
    Folder& folder = *found->second;
    // A watched folder removed, renamed or unmounted: the folders under it are no longer at their paths.
    if (event.mask & kSelfEvents) return Drop(w), false;
    if (event.len == 0) return true;  // the folder's own attributes
    const bool entry = (event.mask & kEntryEvents) != 0;
    if (entry) ++folder.entries;
    const auto interest = folder.names.find(std::string_view(event.name));
    if (interest == folder.names.end()) return true;
    if (entry && interest->second.on_the_way) return Drop(w), false;
    if (entry) ++interest->second.entry_changes;
    ++interest->second.content_changes;
    return true;
}

// Reads every event queued so far.
void Drain(Watcher& w) {
    alignas(inotify_event) char buffer[16384];
    while (w.queue >= 0) {
        const ssize_t got = ::read(w.queue, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0 || errno != EAGAIN) {
                Drop(w);
                w.failed = true;
            }
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (!Note(w, *event)) return;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        // A read returns every event that fits: with room left for the largest event, the queue is empty.
        if (static_cast<std::size_t>(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) return;
    }
}

// Whether what `path` names changes only through its folder: a symbolic link's target changes through
// another folder, and so may the content of a file with other links.
bool ChangesInItsFolder(const fs::path& path, Watched what) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    return !S_ISLNK(info.st_mode) && (what != Watched::Content || S_ISDIR(info.st_mode) || info.st_nlink == 1);
}

bool NamesParentFolder(const fs::path& path) {
    for (const fs::path& part : path)
        if (part == "..") return true;
    return false;
}

// A path is watched from its second look on: a process that looks once (a program making one call) makes no
// queue, whose watches would cost it more to set up and to take down at its end than the look.
bool FirstLookAt(Watcher& w, const std::string& path) {
    if (w.looked_at_once.size() >= kLookedAtOnceAtMost) w.looked_at_once.clear();
    return w.looked_at_once.insert(path).second;
}

struct RoundState {
    int depth = 0;
    bool drained = false;
};

RoundState& Round() {
    thread_local RoundState round;
    return round;
}

// Reads the queue unless this thread's round already did.
void DrainForRound(Watcher& w) {
    RoundState& round = Round();
    if (round.drained) return;
    Drain(w);
    round.drained = round.depth > 0;
}

// Whether `dir` was found unwatchable since the last drop: a network folder is not asked again every look (a
// folder made where none was drops the watches, through the folder before it).
bool KnownUnwatchable(Watcher& w, const std::string& dir) {
    DrainForRound(w);
    const auto found = w.folders.find(dir);
    return found != w.folders.end() && found->second->unwatchable;
}

}  // namespace

WatchMark MarkBeforeLook(const fs::path& path, Watched what) {
    if (!path.is_absolute() || NamesParentFolder(path)) return {};
    fs::path target = path.lexically_normal();
    if (!target.has_filename()) target = target.parent_path();
    const bool folder_itself = what == Watched::Entries;
    if (!folder_itself && !target.has_relative_path()) return {};
    const fs::path dir = folder_itself ? target : target.parent_path();
    Watcher& w = TheWatcher();
    {
        const std::lock_guard guard(w.lock);
        if (FirstLookAt(w, target.native()) || KnownUnwatchable(w, dir.native())) return {};
    }
    if (!folder_itself && !ChangesInItsFolder(target, what)) return {};

    const std::lock_guard guard(w.lock);
    // Events queued before the look count for nothing it saw.
    if (w.queue >= 0) Drain(w);
    if (!Open(w)) return {};
    Folder* folder =
        WatchTheWay(w, dir)
            ? Watch(w, dir.native(), what == Watched::Content ? kEntryEvents | kContentEvents : kEntryEvents)
            : nullptr;
    if (!folder) {
        FolderAt(w, dir.native()).unwatchable = true;
        return {};
    }
    const std::uint64_t* changes = &folder->entries;
    if (!folder_itself) {
        Interest& interest = folder->names[target.filename().native()];
        changes = what == Watched::Content ? &interest.content_changes : &interest.entry_changes;
    }
    return {w.instance, changes, *changes};
}

bool UnchangedSince(const WatchMark& mark) {
    if (mark.instance == 0) return false;
    Watcher& w = TheWatcher();
    const std::lock_guard guard(w.lock);
    DrainForRound(w);
    return mark.instance == w.instance && *mark.changes == mark.changes_seen;
}

WatchRound::WatchRound() {
    RoundState& round = Round();
    ++round.depth;
}

WatchRound::~WatchRound() {
    RoundState& round = Round();
    if (--round.depth == 0) round.drained = false;
}

}  // namespace qv::platform
