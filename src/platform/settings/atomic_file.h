// Whole-file replacement that a crash can never leave half done: the new content goes to a temporary
// file beside the target, is flushed to disk and then renamed over the target. Writers of one folder
// are serialised by an exclusive lock on the folder itself, which holds across threads and processes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::settings {

// An exclusive lock on a folder (flock on the folder's descriptor), held for the object's lifetime.
// The kernel drops it when the process dies, so a killed writer never blocks the next one.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int descriptor_ = -1;
};

// What tells one version of a file from another: a rewrite through ReplaceFileAtomically makes a new
// file, so at least one of these changes.
struct FileIdentity {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified_ns = 0, changed_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`; nothing when there is none.
std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& path);

// A file's content together with the identity of the very version that was read.
struct FileSnapshot {
    FileIdentity identity;
    std::string content;
};
std::optional<FileSnapshot> ReadFileSnapshot(const std::filesystem::path& path);

// The whole content of a file; nothing when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces `path` with `content` through a temporary file and a rename, keeping the file's permissions
// (a symbolic link at `path` is replaced, not followed: resolve it first). The caller holds the
// FolderLock of the file's folder; temporary files that an earlier, interrupted writer left for the
// same target are removed first. Throws std::system_error when the file cannot be written.
void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view content);

// True when `name` is the name of a temporary file that ReplaceFileAtomically makes for `target`.
bool IsTemporaryFileOf(std::string_view name, std::string_view target);

}  // namespace qv::settings
