// Web access to the maker's application server: the server's base address from the settings, a GET
// through two interchangeable HTTP objects (the second only when the first fails), and the account page
// "/pread.asp?p=1". Certificates are always verified; a setting may name an extra CA file. Failures come
// back as "OpenURL_err:" texts and error-log lines that never carry the reply or a password.
// Caller's thread; every request uses its own HTTP handle.
#pragma once

#include <string>
#include <string_view>

namespace qv::foundation {

// The prefix of every failed download's text.
inline constexpr std::string_view kOpenUrlError = "OpenURL_err:";
// The path of the account page.
inline constexpr std::string_view kAccountPagePath = "/pread.asp?p=1";

// True when the first four characters are exactly "http".
bool FunBool_IsHttp(std::string_view text);

// The "UsingHttps" setting (default "0") as a Boolean; a bad text raises VB error 13.
bool FunBool_UsingHttps();

// "https://" or "http://" followed by `host`.
std::string FunStr_WebRoot(std::string_view host);

// The "IIS_Root" setting, "Default" when absent.
std::string FunVar_IisRootSetting();

// The "IIS_Root" setting, or ServerName when it is exactly "Default".
std::string FunStr_IisRoot();

// The web server's base address by DownLoadStyle: "B" the web root (LAN) or the remote web address;
// "A" or empty the web root, with ":" and the "DownLoadPort" setting when `with_port` and it is set;
// any other style is itself a complete address.
std::string FunStr_WebServerBaseURL(bool with_port);

// GET `address`; True and the page text (read from CP950) in `result` on status 200, else False and
// "OpenURL_err:" with the reason. The first gives an address without scheme "https://" in front, in the
// caller's variable too.
bool DownloadByWinHttpRequest51(std::string& address, std::string& result);
bool DownloadByXMLHTTP(std::string& address, std::string& result);

// The first HTTP object, then the second when it fails: the page text or the "OpenURL_err:" text.
std::string GFunStr_DownloadURL(std::string& address);

// Reads the database account from the account page: True when both came out non-empty. Every failure
// leaves one error-log line and False.
bool Fun_FetchDbAccountFromWeb(std::string& account, std::string& password);

}  // namespace qv::foundation
