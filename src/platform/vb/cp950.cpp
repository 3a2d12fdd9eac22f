// CP950 conversion through iconv, one pair of converters per thread.
#include "platform/vb/cp950.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "platform/vb/ascii.h"
#include "platform/vb/utf8.h"

namespace qv::vb {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `input`; at a sequence that cannot be converted, calls skip(rest) for how many input
    // bytes to pass over and writes "?" in their place.
    template <typename Skip>
    std::string Run(std::string_view input, Skip skip) {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        char buffer[512];
        char* in = const_cast<char*>(input.data());
        size_t in_left = input.size();
        while (in_left > 0) {
            char* out_ptr = buffer;
            size_t out_left = sizeof buffer;
            const size_t result = iconv(handle_, &in, &in_left, &out_ptr, &out_left);
            out.append(buffer, out_ptr);
            if (result != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: one character that has no counterpart, or is cut off at the end.
            const size_t passed = std::min(in_left, skip(std::string_view(in, in_left)));
            in += passed;
            in_left -= passed;
            out += '?';
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t handle_;
};

// A double-byte character of CP950 is a lead byte 0x81-0xFE and a trail byte 0x40-0x7E or 0xA1-0xFE.
size_t Cp950CharLength(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x81 || lead == 0xFF || bytes.size() < 2) return 1;
    const auto trail = static_cast<unsigned char>(bytes[1]);
    const bool valid_trail = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE);
    return valid_trail ? 2 : 1;
}

}  // namespace

std::string ToCp950(std::string_view utf8) {
    // ASCII, which both encodings write alike, needs no converter, whose opening loads the code page's module.
    if (ascii::IsAscii(utf8)) return std::string(utf8);
    thread_local Converter converter("CP950", "UTF-8");
    return converter.Run(utf8, [](std::string_view rest) { return utf8::CharLength(rest, 0); });
}

std::string FromCp950(std::string_view bytes) {
    if (ascii::IsAscii(bytes)) return std::string(bytes);
    thread_local Converter converter("UTF-8", "CP950");
    return converter.Run(bytes, Cp950CharLength);
}

}  // namespace qv::vb
