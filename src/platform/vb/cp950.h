// Conversion between the system's UTF-8 text and the ANSI code page of the original, CP950 (Big5
// with Microsoft's extensions), through iconv. Used only at the boundary: ANSI codes and bytes
// (Asc, Chr, StrConv, the cipher) and files from other programs. A character that has no code on
// the other side becomes "?", as the Windows conversions give it. Safe on any thread (each thread
// keeps its own converters).
#pragma once

#include <string>
#include <string_view>

namespace qv::vb {

std::string ToCp950(std::string_view utf8);
std::string FromCp950(std::string_view bytes);

}  // namespace qv::vb
