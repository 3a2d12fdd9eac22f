// The two password-protected archives in the component folder: the start archive "qvstart.dat" (a
// fallback server address, account and ports) and the setup archive "qvstart.set" (the database account).
// Their ini files are read from the archive in memory, never written to disk; an archive the in-memory
// reader does not take (see ReadEntry) is extracted into "UPDATEfiles" by the zip control, read there and
// deleted. Every value in them is enciphered twice. Caller's thread; the extraction folder is shared by
// every call on the machine.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv::zip {
class ZipControl;
}

namespace qv::foundation {

inline constexpr std::string_view kStartArchiveName = "qvstart.dat";
inline constexpr std::string_view kStartIniName = "qvstart.ini";
inline constexpr std::string_view kSetupArchiveName = "qvstart.set";
inline constexpr std::string_view kSetupIniName = "qvsetup.ini";
inline constexpr std::string_view kExtractionFolderName = "UPDATEfiles";
inline constexpr std::string_view kArchiveIniSection = "Drevona";

std::filesystem::path StartArchivePath();
std::filesystem::path SetupArchivePath();
std::filesystem::path ExtractionFolder();

// Whether the start archive is there (as this thread last found it, while nothing changed it since).
bool StartArchivePresent();

// The run-time passwords of the archives: each archive's word (a setting) through the unkeyed cipher.
std::string StartArchivePassword();
std::string SetupArchivePassword();

// The value read back from an archive's ini file: trimmed, then decoded twice.
std::string DecodeArchiveValue(std::string_view stored);
// The reverse, for writing an archive: enciphered twice.
std::string EncodeArchiveValue(std::string_view value);

// Six texts from the start archive: server (its UserName entry), account, password, the empty text,
// database port, web port; six empty texts when the archive is absent. `zip` is the control borrowed
// from the splash window (null when it is missing). An unexpected unzip error raises error 999.
std::array<std::string, 6> GFunAry_ReadStartFile(zip::ZipControl* zip);

// Fills account and password from the setup archive; True when both came out non-empty. Never raises:
// failures go to the error log.
bool GFunBool_ReadSetupArchive(zip::ZipControl* zip, std::string& account, std::string& password);

// Writes the setup archive with the account, enciphered as the reader expects, under the component folder's
// lock: the new archive is made aside and replaces the old one whole, so an interrupted write leaves one of
// them. Raises vb::Error 75 naming the file and the system's reason when the archive cannot be written.
void WriteSetupArchive(std::string_view account, std::string_view password);

}  // namespace qv::foundation
