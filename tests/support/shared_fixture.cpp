// Shared fixtures: a folder per fixture beside the test program, a lock file serialising the build and a
// stamp naming the build of the program the folder was made by.
#include "support/shared_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace qv::testing {
namespace {

namespace fs = std::filesystem;

// Which build of the running program this is: its file's identity, size and time of change.
std::string ProgramStamp() {
    struct stat info {};
    if (::stat("/proc/self/exe", &info) != 0) throw std::runtime_error("cannot read the test program's file");
    return std::to_string(info.st_ino) + " " + std::to_string(info.st_size) + " " +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Holds an exclusive lock on a file for its lifetime; the system drops it if the process dies.
class FileLock {
public:
    explicit FileLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ < 0) throw std::runtime_error("cannot open the lock file " + path.string());
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                throw std::runtime_error("cannot lock " + path.string());
            }
        }
    }
    ~FileLock() { ::close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

}  // namespace

fs::path SharedFixture(const std::string& name, const std::function<void(const fs::path& folder)>& build) {
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const fs::path root = program.parent_path() / (program.filename().string() + ".fixtures");
    fs::create_directories(root);
    const fs::path folder = root / name;
    const fs::path stamp_file = root / (name + ".stamp");
    const std::string stamp = ProgramStamp();

    const FileLock lock(root / (name + ".lock"));
    if (fs::is_directory(folder) && ReadText(stamp_file) == stamp) return folder;
    fs::remove(stamp_file);
    fs::remove_all(folder);
    fs::create_directories(folder);
    try {
        build(folder);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        throw;
    }
    std::ofstream(stamp_file, std::ios::binary | std::ios::trunc) << stamp;
    return folder;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace qv::testing
