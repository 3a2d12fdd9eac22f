// The parts of SQLite's write-ahead log file format that the engine reads itself: the log's header, then
// frames of a header and a page each. Numbers in these headers are stored most significant byte first.
#pragma once

#include <cstdint>

namespace qv::sqlite {

constexpr std::uintmax_t kWalHeaderBytes = 32;
// A frame's header: the page number, then the database's size in pages after the transaction on the frame
// that ends one (zero on every other frame), then salts and checksums.
constexpr std::uintmax_t kFrameHeaderBytes = 24;

// The number stored in the `count` bytes (at most 4) at `bytes`, most significant first.
inline std::uint32_t BigEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// The database's size in pages after the transaction the frame whose header is at `frame_header` ends; zero
// when it ends none.
inline std::uint32_t PagesAfterCommit(const unsigned char* frame_header) {
    return BigEndian(frame_header + 4, 4);
}

}  // namespace qv::sqlite
