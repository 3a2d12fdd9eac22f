// ado::Stream: an in-memory buffer of bytes or text that loads from and saves to files, as the system
// moves files into and out of binary columns. One thread at a time.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "qvlink/recordset.h"

namespace qv::ado {

enum StreamType : int { adTypeBinary = 1, adTypeText = 2 };
enum ConnectMode : int { adModeUnknown = 0, adModeRead = 1, adModeWrite = 2, adModeReadWrite = 3 };
enum SaveOptions : int { adSaveCreateNotExist = 1, adSaveCreateOverWrite = 2 };
enum StreamWriteOptions : int { adWriteChar = 0, adWriteLine = 1 };
inline constexpr long adReadAll = -1;

class Stream : public vb::Object {
public:
    // The type and the charset can change while the position is 0 only.
    int Type() const { return type_; }
    void SetType(int type);
    // The encoding of text in the buffer: "Unicode" (UTF-16LE, the default), "utf-8", "big5" or any
    // name iconv knows. Text written at the start of an empty Unicode or utf-8 stream gets a byte-order
    // mark, and ReadText skips one.
    const std::string& Charset() const { return charset_; }
    void SetCharset(std::string charset);
    int Mode() const { return mode_; }
    void SetMode(int mode);

    void Open();
    void Close();
    int State() const { return open_ ? adStateOpen : adStateClosed; }

    // Replaces the content with the file's bytes; the position goes to 0.
    void LoadFromFile(const std::filesystem::path& path);
    // Writes the whole content; adSaveCreateNotExist fails when the file exists.
    void SaveToFile(const std::filesystem::path& path, int options = adSaveCreateNotExist);

    // Binary streams: bytes from the position on (all of them for adReadAll).
    std::string Read(long bytes = adReadAll);
    // Binary streams: writes bytes at the position; a Variant must hold bytes (a String), not Null.
    void Write(std::string_view bytes);
    void Write(const vb::Variant& bytes);
    // Text streams: characters from the position on, decoded from the charset to UTF-8.
    std::string ReadText(long characters = adReadAll);
    void WriteText(std::string_view text, int options = adWriteChar);

    long Position() const;
    void SetPosition(long position);
    long Size() const;
    // Cuts the content at the position.
    void SetEOS();

private:
    void RequireOpen() const;
    void RequireType(int type) const;
    void Put(std::string_view bytes);

    std::string buffer_;
    std::size_t position_ = 0;
    int type_ = adTypeText;
    int mode_ = adModeUnknown;
    std::string charset_ = "Unicode";
    bool open_ = false;
};

}  // namespace qv::ado
