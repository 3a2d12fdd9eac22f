// The in-use marks of listed connections (see connection_marks.h): open-file-description locks, one byte a
// connection, taken through one descriptor of the process and tested through another, since a description
// never sees its own locks as standing in its way.
#include "platform/sqlite/connection_marks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <set>

#include "platform/system/processes.h"

namespace qv::sqlite {
namespace {

// The descriptors of one marks file in this process: the one that holds this process's marks, and the
// one that tests anybody's. A child made by fork() shares its parent's descriptions, so it opens its own.
struct MarksDescriptors {
    std::int64_t process = 0;
    int marking = -1;
    int testing = -1;
    std::set<int> marked;  // the connections whose marks `marking` holds
};

std::mutex& MarksMutex() {
    static auto* mutex = new std::mutex;  // never destroyed: connections may close during exit
    return *mutex;
}

MarksDescriptors& DescriptorsOf(const std::string& marks_file) {
    static auto* files = new std::map<std::string, MarksDescriptors>;
    MarksDescriptors& descriptors = (*files)[marks_file];
    if (descriptors.process != platform::ThisProcessId()) {
        // The parent's descriptions stay open in the parent, which keeps its marks held.
        for (const int inherited : {descriptors.marking, descriptors.testing})
            if (inherited >= 0) ::close(inherited);
        descriptors = {platform::ThisProcessId(), -1, -1, {}};
    }
    return descriptors;
}

int Opened(int& descriptor, const std::string& file, int flags) {
    if (descriptor < 0) descriptor = ::open(file.c_str(), flags | O_CLOEXEC, 0666);
    return descriptor;
}

// A lock of `type` on the byte of connection `spid`.
struct flock ByteOf(int spid, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = spid;
    lock.l_len = 1;
    return lock;
}

bool Lock(int descriptor, short type, int spid) {
    struct flock lock = ByteOf(spid, type);
    int rc;
    while ((rc = ::fcntl(descriptor, F_OFD_SETLK, &lock)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

}  // namespace

std::string MarksFileOf(sqlite3* db) {
    const char* file = sqlite3_db_filename(db, "master");
    return file && *file ? std::string(file) + "-inuse" : std::string();
}

bool MarkInUse(const std::string& marks_file, int spid) {
    if (marks_file.empty() || spid <= 0) return false;
    const std::lock_guard lock(MarksMutex());
    MarksDescriptors& descriptors = DescriptorsOf(marks_file);
    const int descriptor = Opened(descriptors.marking, marks_file, O_RDWR | O_CREAT);
    if (descriptor < 0 || !Lock(descriptor, F_WRLCK, spid)) return false;
    descriptors.marked.insert(spid);
    return true;
}

void MarkIdle(const std::string& marks_file, int spid) {
    if (marks_file.empty() || spid <= 0) return;
    const std::lock_guard lock(MarksMutex());
    MarksDescriptors& descriptors = DescriptorsOf(marks_file);
    if (descriptors.marking >= 0 && Lock(descriptors.marking, F_UNLCK, spid)) descriptors.marked.erase(spid);
}

bool MarkedInUse(const std::string& marks_file, int spid) {
    if (marks_file.empty() || spid <= 0) return false;
    const std::lock_guard lock(MarksMutex());
    MarksDescriptors& descriptors = DescriptorsOf(marks_file);
    // A mark this process holds is known without a look at the file.
    if (descriptors.marked.contains(spid)) return true;
    const int descriptor = Opened(descriptors.testing, marks_file, O_RDONLY);
    if (descriptor < 0) return false;  // no file: nobody ever marked a connection in use
    struct flock probe = ByteOf(spid, F_WRLCK);
    return ::fcntl(descriptor, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace qv::sqlite
