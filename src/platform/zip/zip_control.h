// The zip control the system borrows from its forms: set ZipFilename, UnzipToFolder and
// EncryptionPassword, call Unzip; or set ZipFilename, BasePath and FilesToProcess and call Zip. Built on
// libzip, in a module loaded when an archive is first opened (when it cannot be loaded, Unzip and Zip
// answer kOpenArchive with the reason as a warning); reads traditional PKWARE and AES archives. Unzip
// never writes outside UnzipToFolder: entries with absolute paths, ".." parts or symbolic links are
// refused and reported as warnings. One control serves one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "qvlink/variant.h"

namespace qv::zip {

// Result codes of Unzip and Zip: 0 success, 526 success with warnings, anything else a failure.
enum ResultCode : int {
    kSuccess = 0,
    kOpenArchive = 503,  // no archive at ZipFilename, or not a zip archive
    kReadArchive = 505,  // a damaged entry (bad data or checksum)
    kWriteFile = 507,    // a file or folder could not be written
    kNothingToDo = 509,  // no entry or file to process
    kBadPassword = 516,  // an encrypted entry and a missing or wrong password
    kUnsupported = 517,  // an encryption or compression method this control cannot read
    kWarnings = 526,     // done; some entries were refused (see Warnings())
};

enum class Encryption { kTraditional, kAes128, kAes256 };

class ZipControl : public vb::Object {
public:
    std::string ZipFilename;         // the archive (a "\"-separated path is accepted)
    std::string UnzipToFolder;       // where Unzip writes; made when missing
    std::string EncryptionPassword;  // used to read encrypted entries; when zipping, encrypts them
    Encryption EncryptionMethod = Encryption::kTraditional;  // of the entries Zip encrypts
    std::string BasePath;                                    // the folder FilesToProcess is relative to when zipping
    // Names to process, separated by CR LF, LF or "|"; "*" and "?" match within a name. Empty: every
    // entry when unzipping.
    std::string FilesToProcess;

    // Extracts the archive's entries (those FilesToProcess names, or all) into UnzipToFolder, replacing
    // files of the same name. A file is written whole or not at all.
    int Unzip();
    // Adds the files of FilesToProcess under BasePath to the archive, replacing entries of the same
    // name; makes the archive when it does not exist.
    int Zip();

    // One line per refused or failed entry of the last operation.
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    std::vector<std::string> warnings_;
};

}  // namespace qv::zip
