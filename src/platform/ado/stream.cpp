// ado::Stream over a std::string; text charsets converted with iconv.
#include "platform/ado/stream.h"

#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/ado/ado_errors.h"
#include "platform/vb/ascii.h"
#include "platform/vb/utf8.h"

namespace qv::ado {
namespace {

std::string IconvName(std::string_view charset) {
    // The byte order is named outright, and the mark that goes with it is handled by
    // ByteOrderMark.
    if (vb::ascii::EqualsNoCase(charset, "unicode")) return "UTF-16LE";
    if (vb::ascii::EqualsNoCase(charset, "big5")) return "CP950";
    return std::string(charset);
}

std::string_view ByteOrderMark(std::string_view charset) {
    if (vb::ascii::EqualsNoCase(charset, "unicode")) return "\xFF\xFE";
    if (vb::ascii::EqualsNoCase(charset, "utf-8")) return "\xEF\xBB\xBF";
    return {};
}

// `text` converted from one encoding to another; text that cannot be converted raises error 3001.
std::string Convert(std::string_view text, const std::string& from, const std::string& to) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    // Also raised for a charset name iconv does not know, so a bad name set by SetCharset shows up
    // only when text is read or written.
    if (cd == reinterpret_cast<iconv_t>(-1)) Raise(kErrArguments);
    std::string out;
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char chunk[4096];
    bool failed = false;
    while (in_left > 0) {
        char* dest = chunk;
        std::size_t dest_left = sizeof chunk;
        std::size_t rc = iconv(cd, &in, &in_left, &dest, &dest_left);
        out.append(chunk, std::size_t(dest - chunk));
        // E2BIG only means that the chunk is full: its bytes are appended above and the loop goes
        // on with the rest of the input. Any other error ends the conversion.
        if (rc == std::size_t(-1) && errno != E2BIG) {
            failed = true;
            break;
        }
    }
    // Closed before raising, or the descriptor would leak on failure.
    iconv_close(cd);
    if (failed) Raise(kErrArguments);
    return out;
}

}  // namespace

void Stream::SetType(int type) {
    if (type != adTypeBinary && type != adTypeText) Raise(kErrArguments);
    // The type changes only at the start, and the bytes stay: a caller can write binary data, go
    // back to position 0, switch to text and read the same bytes as text.
    if (position_ != 0) Raise(kErrContext);
    type_ = type;
}

void Stream::SetCharset(std::string charset) {
    if (position_ != 0) Raise(kErrContext);
    charset_ = std::move(charset);
}

void Stream::SetMode(int mode) {
    if (open_) Raise(kErrObjectOpen);
    if (mode < adModeUnknown || mode > adModeReadWrite) Raise(kErrArguments);
    mode_ = mode;
}

void Stream::Open() {
    if (open_) Raise(kErrObjectOpen);
    open_ = true;
    buffer_.clear();
    position_ = 0;
}

void Stream::Close() {
    RequireOpen();
    open_ = false;
    buffer_.clear();
    position_ = 0;
}

void Stream::RequireOpen() const {
    if (!open_) Raise(kErrObjectClosed);
}

void Stream::RequireType(int type) const {
    RequireOpen();
    if (type_ != type) Raise(kErrContext);
}

void Stream::LoadFromFile(const std::filesystem::path& path) {
    RequireOpen();
    std::ifstream file(path, std::ios::binary);
    // Opening a directory for reading can succeed on Linux, so it is refused explicitly.
    if (!file || std::filesystem::is_directory(path)) Raise(kErrFileOpen);
    // Read into a separate string, so a failed read leaves the stream's content and position
    // alone.
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) Raise(kErrFileOpen);
    buffer_ = std::move(content);
    position_ = 0;
}

void Stream::SaveToFile(const std::filesystem::path& path, int options) {
    RequireOpen();
    if (options != adSaveCreateNotExist && options != adSaveCreateOverWrite) Raise(kErrArguments);
    std::error_code error;
    // With an error code, exists does not throw: a path that cannot be checked counts as absent,
    // and opening the file then decides.
    if (options == adSaveCreateNotExist && std::filesystem::exists(path, error)) Raise(kErrFileWrite);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) Raise(kErrFileWrite);
    // The whole buffer is saved wherever the position is, and the position does not move.
    file.write(buffer_.data(), std::streamsize(buffer_.size()));
    // Closing flushes the last bytes, so a failure there, such as a full disk, is caught by the
    // test that follows.
    file.close();
    if (!file) Raise(kErrFileWrite);
}

std::string Stream::Read(long bytes) {
    RequireType(adTypeBinary);
    if (bytes < adReadAll) Raise(kErrArguments);
    // Cannot wrap around, because position_ never passes the end of the buffer. At the end the
    // result is empty.
    const std::size_t available = buffer_.size() - position_;
    const std::size_t take = bytes == adReadAll ? available : std::min(available, std::size_t(bytes));
    std::string out = buffer_.substr(position_, take);
    position_ += take;
    return out;
}

// Overwrites from the position and grows the buffer only as needed. Putting XYZ at position 4 of
// abcdef grows it to 7 bytes and gives abcdXYZ, with the position at 7. Bytes beyond a shorter
// write stay.
void Stream::Put(std::string_view bytes) {
    if (position_ + bytes.size() > buffer_.size()) buffer_.resize(position_ + bytes.size());
    buffer_.replace(position_, bytes.size(), bytes);
    position_ += bytes.size();
}

void Stream::Write(std::string_view bytes) {
    RequireType(adTypeBinary);
    Put(bytes);
}

void Stream::Write(const vb::Variant& bytes) {
    RequireType(adTypeBinary);
    if (!bytes.IsString()) Raise(kErrArguments);
    Put(bytes.Str());
}

std::string Stream::ReadText(long characters) {
    RequireType(adTypeText);
    if (characters < adReadAll) Raise(kErrArguments);
    const std::string_view bom = ByteOrderMark(charset_);
    // The mark is skipped only at the very start; elsewhere the same bytes count as text.
    if (position_ == 0 && !bom.empty() && std::string_view(buffer_).substr(0, bom.size()) == bom)
        position_ = bom.size();
    const std::string name = IconvName(charset_);
    std::string text = Convert(std::string_view(buffer_).substr(position_), name, "UTF-8");
    if (characters == adReadAll || std::size_t(characters) >= vb::utf8::CharCount(text)) {
        position_ = buffer_.size();
        return text;
    }
    text.resize(vb::utf8::ByteOffset(text, std::size_t(characters)));
    // The position counts bytes in the stream's charset, not in UTF-8, so the returned part is
    // converted back to measure it. In "unicode", reading 2 ASCII letters from the start moves
    // past the 2-byte mark and then 4 bytes, to 6.
    position_ += Convert(text, "UTF-8", name).size();
    return text;
}

void Stream::WriteText(std::string_view text, int options) {
    RequireType(adTypeText);
    if (options != adWriteChar && options != adWriteLine) Raise(kErrArguments);
    // Written only into an empty stream, so text added later, or written over existing text, gets
    // no second mark.
    if (position_ == 0 && buffer_.empty()) Put(ByteOrderMark(charset_));
    std::string line(text);
    // Added before the conversion so that the line end is encoded like the text: 4 bytes in
    // "unicode".
    if (options == adWriteLine) line += "\r\n";
    Put(Convert(line, "UTF-8", IconvName(charset_)));
}

long Stream::Position() const {
    RequireOpen();
    return long(position_);
}

void Stream::SetPosition(long position) {
    RequireOpen();
    // The size itself is a valid position: it is the end, where writing appends.
    if (position < 0 || std::size_t(position) > buffer_.size()) Raise(kErrArguments);
    position_ = std::size_t(position);
}

long Stream::Size() const {
    RequireOpen();
    return long(buffer_.size());
}

void Stream::SetEOS() {
    RequireOpen();
    // Cuts off everything from the position on; at position 0 this empties the stream.
    buffer_.resize(position_);
}

}  // namespace qv::ado
