// File transfer helpers shared by the connection chain and request preparation: deleting a file and
// waiting until it is gone, extracting a password-protected archive with the zip control, and writing
// a download that arrives in 1024-byte chunks while a progress bar moves. Caller's thread; the waits
// and the download yield to the message loop on every turn.
#pragma once

#include <cstdint>
#include <string>

namespace qv::net {
struct HttpRequest;
}
namespace qv::ui {
class ProgressBar;
}
namespace qv::zip {
class ZipControl;
}

namespace qv::foundation {

// Longest wait for a deleted file to disappear.
inline constexpr std::uint32_t kKillWaitMilliseconds = 20000;

// Deletes the file at `path` and waits up to 20 seconds until it is gone. False when there was no
// file; True otherwise, also after the time-out (which shows "錯誤'503'：…" and, when `end_on_timeout`,
// asks the program to end). A deletion that the system refuses raises vb::Error 75.
bool Fun_KillFileAndWait(const std::string& path, bool end_on_timeout);

// Extracts the whole archive into `target_folder` with `password`, after removing an earlier copy of
// `file_name` there. Result code 526 goes to the error log, any other failure code to a message box
// ("錯誤'669'：…"); both ask the program to end when `end_on_failure`. A missing control (null) shows
// "錯誤'668'：…" and, like any unexpected error, raises error 999 "解壓縮檔案失敗-…".
void Sub_UnzipFile(zip::ZipControl* zip, const std::string& archive_path, const std::string& target_folder,
                   const std::string& password, const std::string& file_name, bool end_on_failure);

// Downloads `source` into the file at `path` in 1024-byte chunks, stepping `bar` (Max = expected / 1024)
// once per chunk. True when at least 90 % of `expected_size` bytes arrived; otherwise the partial file is
// deleted and the result is False. A file that cannot be written shows "錯誤'581'：…" and gives False.
// An https source trusts the configured extra CA file unless the request names one.
bool Fun_DownloadInChunks(const net::HttpRequest& source, const std::string& path, std::int32_t expected_size,
                          ui::ProgressBar& bar);

}  // namespace qv::foundation
