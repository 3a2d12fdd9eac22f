// Whether a file, or a folder's list of entries, may have changed since an earlier look, told without a
// system call for each look. The kernel queues an event (inotify) for every change in each folder asked
// about and in each folder on the way to it from the root; a look is trusted until an event names what it
// saw. Only folders on file systems that report every change made on this machine are watched (not network
// or FUSE file systems), and only paths that are absolute, name no parent folder ("..") and pass no symbolic
// link; for any other path, and when the kernel gives no watch, every mark says "changed" and the caller
// looks as it would without one. A file system mounted over a folder on the way is not seen. Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv::platform {

// What a look depends on.
enum class Watched {
    Entry,    // which file or folder the path names: one made, removed or renamed there
    Content,  // that, and the file's content and attributes: written, truncated, its times or mode set
    Entries,  // a folder's list of entries: any entry made, removed or renamed in it
};

// Noted just before a look: UnchangedSince answers for what the look saw. A mark made by default, or for a
// path that is not watched, is never unchanged.
struct WatchMark {
    std::uint64_t instance = 0;  // the watcher the counts belong to; 0 for none
    const std::uint64_t* changes = nullptr;
    std::uint64_t changes_seen = 0;
};

// Watches `path` as `what` asks and answers the mark to keep with a look at it made after this call. A path
// is watched from the second time it is asked for: the mark of its first look is never unchanged.
WatchMark MarkBeforeLook(const std::filesystem::path& path, Watched what);

// Whether nothing the mark's look depends on changed since the mark was made. Outside a WatchRound this reads
// the kernel's queue every time; within one, once a round.
bool UnchangedSince(const WatchMark& mark);

// While alive on a thread (a call of the library, say), that thread's marks are answered from one reading of
// the kernel's queue, at the first answer of the round: a round sees changes made before it began, and those
// made later at its next round. Rounds nest; the outermost counts.
class WatchRound {
public:
    WatchRound();
    ~WatchRound();
    WatchRound(const WatchRound&) = delete;
    WatchRound& operator=(const WatchRound&) = delete;
};

// A look's result kept with the mark made before it.
template <typename Result>
struct KeptLook {
    std::string path;
    WatchMark mark;
    Result result{};
};

// The result of `look(path)`, kept in `kept` and looked at again only when `path` is another path or may have
// changed since the kept look.
template <typename Result, typename Look>
const Result& LookAgainIfChanged(KeptLook<Result>& kept, const std::filesystem::path& path, Watched what, Look&& look) {
    if (kept.path == path.native() && UnchangedSince(kept.mark)) return kept.result;
    const WatchMark mark = MarkBeforeLook(path, what);
    kept.result = look(path);
    kept.path = path.native();
    kept.mark = mark;
    return kept.result;
}

}  // namespace qv::platform
