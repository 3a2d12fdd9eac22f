// The process's kept read-only descriptors of database files (see kept_descriptors.h). Any thread (one mutex).
#include "platform/sqlite/kept_descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/sqlite/database_files.h"

namespace qv::sqlite {
namespace {

struct Kept {
    FileOnDisk file;
    int descriptor = -1;
};

struct Descriptors {
    std::mutex mutex;
    std::vector<Kept> kept;
};

Descriptors& TheDescriptors() {
    static auto* descriptors = new Descriptors;  // never destroyed: closing at exit would drop locks too
    return *descriptors;
}

FileOnDisk IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Closes the descriptors of files that have no name left: nobody can open them again, so no lock on them
// stands between two processes any more. The mutex is held.
void CloseRemoved(std::vector<Kept>& kept) {
    std::erase_if(kept, [](const Kept& k) {
        struct stat info {};
        if (::fstat(k.descriptor, &info) != 0 || info.st_nlink != 0) return false;
        ::close(k.descriptor);
        return true;
    });
}

}  // namespace

int KeptDescriptor(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return -1;
    Descriptors& descriptors = TheDescriptors();
    const std::lock_guard lock(descriptors.mutex);
    CloseRemoved(descriptors.kept);
    for (const Kept& kept : descriptors.kept)
        if (kept.file == IdentityOf(info)) return kept.descriptor;
    // Without O_NONBLOCK a FIFO put in a file's place would hold the open until a writer came.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) return -1;
    // The file may have been replaced between the look and the open: the descriptor is kept under the
    // identity of the file it opened, whatever it is.
    if (::fstat(descriptor, &info) != 0) info = {};
    descriptors.kept.push_back({IdentityOf(info), descriptor});
    return descriptor;
}

bool ReadKept(const std::filesystem::path& file, void* bytes, std::size_t size, off_t offset) {
    const int descriptor = KeptDescriptor(file);
    if (descriptor < 0) return false;
    ssize_t read = 0;
    while ((read = ::pread(descriptor, bytes, size, offset)) < 0 && errno == EINTR) {
    }
    return read == static_cast<ssize_t>(size);
}

}  // namespace qv::sqlite
