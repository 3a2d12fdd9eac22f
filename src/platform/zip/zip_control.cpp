// Unzip and Zip of the zip control over the archive module loaded on first use (see
// zip_archive_module.h). Each extracted file goes to a temporary file beside its target and is renamed
// into place once its data checked out, so a wrong password or damaged entry never leaves a partial
// file; the folder an entry lands in is checked to lie inside the target folder after links are resolved.
#include "platform/zip/zip_control.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/system/module_loader.h"
#include "platform/system/native_path.h"
#include "platform/zip/entry_name.h"
#include "platform/zip/zip_archive_module.h"

namespace qv::zip {
namespace fs = std::filesystem;
namespace {

// The archive module's functions, or null with the reason added to `warnings`.
const ZipArchiveFunctions* ArchiveFunctions(std::vector<std::string>& warnings) {
    static const auto loaded = platform::LoadModuleTable<ZipArchiveFunctions>(kZipArchiveModule, kZipArchiveEntry);
    if (loaded.table == nullptr) warnings.push_back("the zip module cannot be loaded: " + loaded.failure);
    return loaded.table;
}

// An open archive, discarded when left without being committed.
class OpenArchive {
public:
    OpenArchive(const ZipArchiveFunctions& functions, ZipArchive* archive) : functions_(functions), archive_(archive) {}
    ~OpenArchive() {
        if (archive_) functions_.discard(archive_);
    }
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;

    ZipArchive* get() const { return archive_; }
    int Commit() { return functions_.commit(std::exchange(archive_, nullptr)); }

private:
    const ZipArchiveFunctions& functions_;
    ZipArchive* archive_;
};

std::vector<std::string> SplitNames(const std::string& names) {
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        if (!part.empty()) parts.push_back(part);
        part.clear();
    };
    for (char c : names) {
        if (c == '\r' || c == '\n' || c == '|')
            flush();
        else
            part += c;
    }
    flush();
    return parts;
}

bool Selected(const std::vector<std::string>& patterns, const std::string& name) {
    if (patterns.empty()) return true;
    const std::string base = fs::path(name).filename().string();
    for (const auto& pattern : patterns) {
        const std::string wanted = DecodeEntryName(pattern);
        if (WildcardMatch(wanted, name) || WildcardMatch(wanted, base)) return true;
    }
    return false;
}

// True when `folder` (existing) lies inside `root` (canonical) once links are resolved.
bool InsideRoot(const fs::path& folder, const fs::path& root) {
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error) return false;
    auto r = root.begin();
    auto f = real.begin();
    for (; r != root.end(); ++r, ++f)
        if (f == real.end() || *f != *r) return false;
    return true;
}

// Copies the entry's data into a temporary file in `folder`, then renames it to `target`. Returns a
// result code.
int ExtractFile(const ZipArchiveFunctions& functions, ZipArchive* archive, std::uint64_t index, const fs::path& folder,
                const fs::path& target) {
    std::string temp = (folder / ".qvunzip-XXXXXX").string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) return kWriteFile;
    std::FILE* out = fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        std::remove(temp.c_str());
        return kWriteFile;
    }
    int code = functions.read_entry(archive, index, [out](std::string_view data) {
        return std::fwrite(data.data(), 1, data.size(), out) == data.size();
    });
    if (std::fclose(out) != 0 && code == kSuccess) code = kWriteFile;
    if (code == kSuccess) {
        ::chmod(temp.c_str(), 0644);
        std::error_code error;
        fs::rename(temp, target, error);  // replaces a file; a link at `target` is replaced, not followed
        if (error) code = kWriteFile;
    }
    if (code != kSuccess) std::remove(temp.c_str());
    return code;
}

}  // namespace

int ZipControl::Unzip() {
    warnings_.clear();
    const ZipArchiveFunctions* functions = ArchiveFunctions(warnings_);
    if (functions == nullptr) return kOpenArchive;
    OpenArchive archive(*functions, functions->open(platform::NativePath(ZipFilename).c_str(), false));
    if (!archive.get()) return kOpenArchive;
    const fs::path folder = platform::NativePath(UnzipToFolder);
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path root = fs::canonical(folder, error);
    if (error) return kWriteFile;
    if (!EncryptionPassword.empty()) functions->set_password(archive.get(), EncryptionPassword.c_str());

    const auto patterns = SplitNames(FilesToProcess);
    const std::int64_t count = functions->entry_count(archive.get());
    int processed = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::uint64_t>(i);
        const char* raw = functions->raw_name(archive.get(), index);
        if (!raw) return kReadArchive;
        const std::string name = DecodeEntryName(raw);
        if (!Selected(patterns, name)) continue;
        ++processed;
        const auto relative = SafeRelativePath(name);
        if (!relative) {
            warnings_.push_back(fmt::format("refused: {} leaves the target folder", name));
            continue;
        }
        if (functions->is_symlink(archive.get(), index)) {
            warnings_.push_back(fmt::format("refused: {} is a symbolic link", name));
            continue;
        }
        const bool is_folder = name.back() == '/';
        const fs::path target = root / *relative;
        const fs::path parent = is_folder ? target : target.parent_path();
        fs::create_directories(parent, error);
        if (error || !InsideRoot(parent, root)) {
            if (error) return kWriteFile;
            warnings_.push_back(fmt::format("refused: {} leads through a link out of the target folder", name));
            continue;
        }
        if (is_folder) continue;
        if (fs::is_directory(fs::symlink_status(target, error))) {
            warnings_.push_back(fmt::format("refused: {} would replace a folder", name));
            continue;
        }
        const int code = ExtractFile(*functions, archive.get(), index, parent, target);
        if (code != kSuccess) {
            warnings_.push_back(fmt::format("failed: {} ({})", name, code));
            return code;
        }
    }
    if (processed == 0) return kNothingToDo;
    return warnings_.empty() ? kSuccess : kWarnings;
}

int ZipControl::Zip() {
    warnings_.clear();
    const fs::path base = platform::NativePath(BasePath);
    std::error_code error;
    // The files to add, as names relative to BasePath ("*" and "?" look in BasePath itself).
    std::vector<std::string> names;
    for (const auto& pattern : SplitNames(FilesToProcess)) {
        const std::string wanted = platform::NativePath(pattern).string();
        if (wanted.find_first_of("*?") == std::string::npos) {
            if (fs::is_regular_file(base / wanted, error))
                names.push_back(wanted);
            else
                warnings_.push_back(fmt::format("missing: {}", wanted));
            continue;
        }
        for (const auto& item : fs::directory_iterator(base, error)) {
            const std::string file = item.path().filename().string();
            if (item.is_regular_file(error) && WildcardMatch(wanted, file)) names.push_back(file);
        }
    }
    if (names.empty()) return kNothingToDo;

    const ZipArchiveFunctions* functions = ArchiveFunctions(warnings_);
    if (functions == nullptr) return kOpenArchive;
    OpenArchive archive(*functions, functions->open(platform::NativePath(ZipFilename).c_str(), true));
    if (!archive.get()) return kOpenArchive;
    for (const auto& name : names) {
        const std::string path = (base / name).string();
        const std::string entry_name = fs::path(name).generic_string();
        const int code = functions->add_file(archive.get(), entry_name.c_str(), path.c_str(), EncryptionMethod,
                                             EncryptionPassword.c_str());
        if (code != kSuccess) return code;
    }
    if (const int code = archive.Commit(); code != kSuccess) return code;
    return warnings_.empty() ? kSuccess : kWarnings;
}

}  // namespace qv::zip
