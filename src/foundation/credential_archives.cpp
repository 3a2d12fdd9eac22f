#include "foundation/credential_archives.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "foundation/cipher.h"
#include "foundation/component_folder.h"
#include "foundation/connection_settings.h"
#include "foundation/logs.h"
#include "foundation/settings_stores.h"
#include "foundation/web_transfer.h"
#include "platform/settings/atomic_file.h"
#include "platform/settings/profile_file.h"
#include "platform/system/file_times.h"
#include "platform/system/path_watch.h"
#include "platform/system/thread_state.h"
#include "platform/vb/text.h"
#include "platform/zip/entry_reader.h"
#include "platform/zip/zip_control.h"
#include "qvlink/errors.h"

namespace qv::foundation {
namespace fs = std::filesystem;
namespace {

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// An archive as its reader finds it: whether it exists, and its identity when it is a plain file. One look
// at the file tells both for an archive in place.
struct ArchiveLook {
    bool exists = false;
    std::optional<settings::FileIdentity> identity;
};

// This thread's last look at each archive, by path.
struct ArchiveLooks {
    std::map<std::string, platform::KeptLook<ArchiveLook>, std::less<>> by_path;
};

// The archive as found now: the last look at it while nothing changed it since.
ArchiveLook LookAt(const fs::path& archive) {
    return platform::LookAgainIfChanged(ThreadState<ArchiveLooks>().by_path[archive.native()], archive,
                                        platform::Watched::Content, [](const fs::path& path) {
                                            std::optional<settings::FileIdentity> identity =
                                                settings::IdentifyFile(path);
                                            const bool exists = identity || Exists(path);
                                            return ArchiveLook{exists, std::move(identity)};
                                        });
}

using Keys = std::initializer_list<std::string_view>;

// The values `keys` of section "Drevona", each read by `read` and decoded.
std::vector<std::string> DecodedValues(Keys keys, const std::function<std::string(const std::string&)>& read) {
    std::vector<std::string> values;
    for (std::string_view key : keys) values.push_back(DecodeArchiveValue(read(std::string(key))));
    return values;
}

// Each extraction goes into a folder of its own under the extraction folder, so readings on several
// client threads (or processes) at once never delete each other's ini file.
fs::path ReaderFolder() {
    std::ostringstream name;
    name << "reader-" << ::getpid() << "-" << std::this_thread::get_id();
    return ExtractionFolder() / name.str();
}

std::string Decode(std::string_view text) {
    std::int16_t key_number = 0;
    return Crypt().Fun解密(text, key_number);
}

// The values an archive gave, kept with the exact version of the archive file (identity and content)
// and the password they were read with: a later reading of the same version gives the same values.
struct ArchiveReading {
    settings::FileSnapshot archive;
    std::string password;
    std::vector<std::string> values;
    // Whether the file's identity alone tells this version from any later one: it was last changed long enough
    // before it was read (platform::ChangeTimeSettled), so any change since carries a later change time (which
    // no program can set back). A version read sooner after its change could share its times and size with one
    // written within the file system's time step, so it is compared byte for byte again.
    bool told_by_identity = false;
};

// This thread's last successful reading of each archive, by path.
struct ArchiveReadings {
    std::map<fs::path, ArchiveReading> by_path;
};

std::map<fs::path, ArchiveReading>& Readings() {
    return ThreadState<ArchiveReadings>().by_path;
}

// The values read from the ini file of an archive in memory: nothing written anywhere, so the deciphered
// file never reaches the disk. Only an archive that holds just the ini file, read without a fault, is
// read so; for any other (another entry, a missing entry, a wrong password, damage, a kind of archive the
// reader does not handle) nothing, and the archive is extracted as ever, with the messages that go with it.
std::optional<std::vector<std::string>> ReadInMemory(std::string_view archive, const std::string& password,
                                                     std::string_view ini_name, Keys keys) {
    const zip::EntryReading ini = zip::ReadEntry(archive, ini_name, password);
    if (ini.status != zip::EntryStatus::kRead || ini.entries != 1) return std::nullopt;
    return DecodedValues(keys, [&](const std::string& key) { return IniTextValue(ini.data, kArchiveIniSection, key); });
}

// The values read from the ini file extracted by the zip control into a folder of this reader's own,
// which is deleted afterwards; nothing when the archive gave no ini file.
std::optional<std::vector<std::string>> ReadExtracted(zip::ZipControl* zip, const fs::path& archive,
                                                      const std::string& password, std::string_view ini_name,
                                                      Keys keys) {
    const fs::path folder = ReaderFolder();
    Sub_UnzipFile(zip, archive.string(), folder.string(), password, std::string(ini_name), false);
    const fs::path ini = folder / ini_name;
    std::optional<std::vector<std::string>> values;
    if (Exists(ini)) {
        std::string path = ini.string();
        values = DecodedValues(keys, [&](const std::string& key) {
            return FunStr_GetIniValue(std::string(kArchiveIniSection), key, path);
        });
    }
    std::error_code error;
    fs::remove_all(folder, error);
    return values;
}

// The decoded values `keys` of section "Drevona" of `ini_name` in `archive` (as `look` found it), unless the
// archive is the version this thread read last with the same password: the same file with the same times and
// size, or byte for byte the same. Nothing when the archive gave no ini file. `complete` tells whether a
// reading is worth keeping. Without a zip control the archive goes to the extraction, which reports the
// missing control as it always did.
std::optional<std::vector<std::string>> ReadArchiveValues(zip::ZipControl* zip, const fs::path& archive,
                                                          const ArchiveLook& look, const std::string& password,
                                                          std::string_view ini_name, Keys keys,
                                                          bool (*complete)(const std::vector<std::string>&)) {
    auto& readings = Readings();
    const auto kept = readings.find(archive);
    ArchiveReading* reading = kept != readings.end() && kept->second.password == password ? &kept->second : nullptr;
    if (reading && reading->told_by_identity && look.identity && *look.identity == reading->archive.identity)
        return reading->values;
    std::optional<settings::FileSnapshot> snapshot = settings::ReadFileSnapshot(archive);
    if (reading && snapshot && reading->archive.identity == snapshot->identity &&
        reading->archive.content == snapshot->content) {
        reading->told_by_identity = platform::ChangeTimeSettledNow(snapshot->identity.changed_ns);
        return reading->values;
    }
    readings.erase(archive);
    std::optional<std::vector<std::string>> values;
    if (zip != nullptr && snapshot) values = ReadInMemory(snapshot->content, password, ini_name, keys);
    if (!values) values = ReadExtracted(zip, archive, password, ini_name, keys);
    if (values && snapshot && complete(*values)) {
        const bool settled = platform::ChangeTimeSettledNow(snapshot->identity.changed_ns);
        readings[archive] = ArchiveReading{std::move(*snapshot), password, *values, settled};
    }
    return values;
}

// The password of an archive from its word: the word is the same on nearly every call, and this thread's
// cipher gives the same text for it each time.
std::string ArchivePassword(const std::string& word) {
    return LastMadeFor(word, [](const std::string& w) { return Crypt().Fun加密(w, false); });
}

// Archive `kName` in the component's folder as named: it is read there (and written only by
// WriteSetupArchive, which makes the folder first). The name is joined to the folder again only when the
// folder differs from the last one, which it nearly never does.
template <const std::string_view& kName>
fs::path InComponentFolder() {
    return LastMadeFor(ComponentFolderAsNamed().native(),
                       [](const std::string& folder) { return fs::path(folder) / kName; });
}

}  // namespace

fs::path StartArchivePath() {
    return InComponentFolder<kStartArchiveName>();
}
fs::path SetupArchivePath() {
    return InComponentFolder<kSetupArchiveName>();
}
fs::path ExtractionFolder() {
    return ComponentFolder() / kExtractionFolderName;
}

bool StartArchivePresent() {
    return LookAt(StartArchivePath()).exists;
}

std::string StartArchivePassword() {
    return ArchivePassword(ConnectionSetting(kStartArchiveWordKey, "QVSTART"));
}

std::string SetupArchivePassword() {
    return ArchivePassword(ConnectionSetting(kSetupArchiveWordKey, "QVSETUP"));
}

std::string DecodeArchiveValue(std::string_view stored) {
    return Decode(Decode(vb::Trim(stored)));
}

std::string EncodeArchiveValue(std::string_view value) {
    return Crypt().Fun加密(Crypt().Fun加密(value, false), false);
}

std::array<std::string, 6> GFunAry_ReadStartFile(zip::ZipControl* zip) {
    std::array<std::string, 6> result;
    const fs::path archive = StartArchivePath();
    const ArchiveLook look = LookAt(archive);
    if (!look.exists) return result;
    const auto values =
        ReadArchiveValues(zip, archive, look, StartArchivePassword(), kStartIniName,
                          {"UserName", "UserId", "UserPwd", "UserPort", "IISPort"}, [](const auto&) { return true; });
    if (!values) return result;
    result[0] = (*values)[0];
    result[1] = (*values)[1];
    result[2] = (*values)[2];
    result[4] = (*values)[3];
    result[5] = (*values)[4];
    return result;
}

bool GFunBool_ReadSetupArchive(zip::ZipControl* zip, std::string& account, std::string& password) {
    try {
        // The archive's path is looked at and then read by the one path made for both.
        const fs::path archive = SetupArchivePath();
        const ArchiveLook look = LookAt(archive);
        if (!look.exists) {
            Sub_ErrorLog("無法從qvstart.set取得帳密，檔案不存在！");
            return false;
        }
        const auto both_given = [](const std::vector<std::string>& v) { return !v[0].empty() && !v[1].empty(); };
        const auto values = ReadArchiveValues(zip, archive, look, SetupArchivePassword(), kSetupIniName,
                                              {"UserId", "UserPwd"}, both_given);
        account = values ? (*values)[0] : std::string();
        password = values ? (*values)[1] : std::string();
        const bool ok = !account.empty() && !password.empty();
        if (!ok) Sub_ErrorLog("解壓取帳密失敗- 空的帳密或解密失敗");
        return ok;
    } catch (const vb::Error& error) {
        Sub_ErrorLog("解壓取帳密失敗-" + error.description);
        return false;
    } catch (const std::exception& error) {
        Sub_ErrorLog(std::string("解壓取帳密失敗-") + error.what());
        return false;
    }
}

void WriteSetupArchive(std::string_view account, std::string_view password) {
    const fs::path folder = ComponentFolder();
    // Writers of the folder's settings files take turns; the archive is made in a staging folder and then
    // replaces the old one whole, so an interrupted write leaves the old archive or the new one.
    const settings::FolderLock lock(folder);
    const fs::path staging = folder / "UPDATEfiles.new";
    const auto cannot_write = [](const fs::path& path, const std::error_code& reason) {
        std::string description = vb::ErrorDescription(75) + ": " + path.string();
        if (reason) description += " (" + reason.message() + ")";
        return vb::Error(75, description);
    };
    std::error_code error;
    fs::remove_all(staging, error);
    fs::create_directories(staging, error);
    if (error) throw cannot_write(staging, error);
    const std::string ini = (staging / kSetupIniName).string();
    const fs::path made = staging / kSetupArchiveName;
    const bool written =
        settings::WritePrivateProfileString(kArchiveIniSection, "UserId", EncodeArchiveValue(account), ini) &&
        settings::WritePrivateProfileString(kArchiveIniSection, "UserPwd", EncodeArchiveValue(password), ini);
    int code = zip::kWriteFile;
    if (written) {
        zip::ZipControl control;
        control.ZipFilename = made.string();
        control.BasePath = staging.string();
        control.FilesToProcess = std::string(kSetupIniName);
        control.EncryptionPassword = SetupArchivePassword();
        code = control.Zip();
    }
    std::optional<std::string> archive = code == zip::kSuccess ? settings::ReadWholeFile(made) : std::nullopt;
    std::error_code replaced;
    if (archive) {
        try {
            settings::ReplaceFileAtomically(SetupArchivePath(), *archive);
        } catch (const std::system_error& failure) {
            replaced = failure.code();
            archive.reset();
        }
    }
    fs::remove_all(staging, error);
    // This thread's next look finds the archive written, within its call too.
    ThreadState<ArchiveLooks>().by_path.erase(SetupArchivePath().native());
    if (!archive) throw cannot_write(SetupArchivePath(), replaced);
}

}  // namespace qv::foundation
