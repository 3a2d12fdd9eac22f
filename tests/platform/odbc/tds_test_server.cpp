// The TDS test server: packets, the pre-login and login exchange, and the reply tokens.
#include "tds_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/vb/cp950.h"
#include "platform/vb/utf8.h"

namespace qv::testing {
namespace {

// The types ReadMessage can hand to Serve, except kPacketReply, which goes out on what SendMessage
// sends.
constexpr unsigned char kPacketBatch = 0x01, kPacketRpc = 0x03, kPacketReply = 0x04, kPacketAttention = 0x06,
                        kPacketTransaction = 0x0E, kPacketLogin = 0x10, kPacketPreLogin = 0x12;
constexpr unsigned char kTokenTableNames = 0xA4, kTokenColumnInfo = 0xA5, kTokenColumns = 0x81, kTokenRow = 0xD1,
                        kTokenDone = 0xFD, kTokenError = 0xAA, kTokenLoginAck = 0xAD, kTokenEnvChange = 0xE3;
// Status bits of a Done token, combined by OR: a counted Done with more behind it carries 0x0011.
constexpr std::uint16_t kDoneMore = 0x0001, kDoneError = 0x0002, kDoneCount = 0x0010, kDoneAttention = 0x0020;
// Latin1_General_CI_AS and Chinese_Taiwan_Stroke_CI_AS, as a column's collation.
constexpr unsigned char kCollation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};
constexpr unsigned char kChineseCollation[5] = {0x04, 0x04, 0xD0, 0x00, 0x00};

// Token fields are little-endian, so 0x1234 goes out as 34 12. The length in a packet header is
// big-endian and is written by hand in Packet.
void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Reads through at(), so a field beyond the end of a short message throws std::out_of_range
// instead of reading past the string. The casts to unsigned char keep bytes from 0x80 up from
// being sign-extended.
std::uint16_t Get16(const std::string& in, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(in.at(at)) | static_cast<unsigned char>(in.at(at + 1))
                                                                                  << 8);
}
std::uint32_t Get32(const std::string& in, std::size_t at) {
    return Get16(in, at) | std::uint32_t{Get16(in, at + 2)} << 16;
}

// Little-endian UTF-16, as TDS text travels. Code points above 0xFFFF become a surrogate pair:
// U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
std::string Utf16(const std::string& utf8) {
    std::string out;
    for (char32_t cp : vb::utf8::DecodeAll(utf8)) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            Put16(out, static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            Put16(out, static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            Put16(out, static_cast<std::uint16_t>(cp));
        }
    }
    return out;
}

// The reverse of Utf16. A high surrogate with another unit behind it is joined with that unit, so
// D83D DE00 gives U+1F600 again; an odd byte at the end is ignored.
std::string Utf8(const std::string& utf16) {
    std::u32string points;
    for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
        char32_t unit = Get16(utf16, i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < utf16.size()) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (Get16(utf16, i + 2) - 0xDC00);
            i += 2;
        }
        points += unit;
    }
    return vb::utf8::Encode(points);
}

// A name with a one-byte length in characters.
void PutShortText(std::string& out, const std::string& utf8) {
    // The length counts UTF-16 units, not bytes or code points: "master" is announced as 6 and
    // followed by 12 bytes, while a character outside the basic plane counts as 2.
    const std::string wide = Utf16(utf8);
    out += static_cast<char>(wide.size() / 2);
    out += wide;
}

std::string Packet(unsigned char type, const std::string& payload) {
    std::string packet;
    packet += static_cast<char>(type);
    packet += '\x01';  // end of message
    // The length includes the 8 header bytes and goes high byte first: a payload of 300 bytes
    // gives 308, sent as 01 34.
    const std::size_t length = payload.size() + 8;
    packet += static_cast<char>(length >> 8);
    packet += static_cast<char>(length & 0xFF);
    // Channel, packet number and window close the header. The explicit size is needed because the
    // literal contains zero bytes, where a plain string constructor would stop.
    packet += std::string("\0\0\x01\0", 4);
    return packet + payload;
}

// recv may return fewer bytes than asked for, so the loop goes on until the count is met. False
// means the peer closed or the read failed; a size of 0 succeeds at once.
bool ReadExactly(int socket, char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::recv(socket, into, size, 0);
        if (got <= 0) return false;
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// One message: its type and the payload of all its packets.
bool ReadMessage(int socket, unsigned char& type, std::string& payload) {
    payload.clear();
    for (;;) {
        char header[8];
        if (!ReadExactly(socket, header, sizeof header)) return false;
        type = static_cast<unsigned char>(header[0]);
        const std::size_t length = (static_cast<unsigned char>(header[2]) << 8) | static_cast<unsigned char>(header[3]);
        // The length counts the header itself. A smaller value would wrap around in the unsigned
        // subtraction below and ask for a huge buffer.
        if (length < 8) return false;
        std::string part(length - 8, '\0');
        if (!ReadExactly(socket, part.data(), part.size())) return false;
        payload += part;
        // The low status bit marks the last packet of a message; until it is seen, payloads are
        // joined in order of arrival.
        if (header[1] & 0x01) return true;
    }
}

void SendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it,
        // SIGPIPE would by default end the whole test process. Such an error is not reported to
        // the caller.
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Replies larger than a packet go in several, as a server sends them.
void SendMessage(int socket, const std::string& payload) {
    // Packets are at most 4096 bytes with their header, which leaves 4088 for data: a reply of
    // 10,000 bytes goes as 4088, 4088 and 1824. A token may be split across two packets.
    constexpr std::size_t kRoom = 4096 - 8;
    std::size_t at = 0;
    // The body runs before the test so that an empty payload still sends one packet, which the
    // client needs as the end of the message.
    do {
        const std::size_t size = std::min(kRoom, payload.size() - at);
        std::string packet = Packet(kPacketReply, payload.substr(at, size));
        at += size;
        // Packet marks what it builds as the end of the message; the mark is taken back while more
        // data remains.
        if (at < payload.size()) packet[1] = '\0';
        SendAll(socket, packet);
    } while (at < payload.size());
}

// Two option entries of five bytes (a code, then offset and length, both high byte first) and the
// one-byte terminator fill bytes 0 to 10. The version therefore starts at 11 (0x0B) and the
// encryption byte at 17 (0x11). Another entry would move both offsets by five.
std::string PreLoginReply() {
    // VERSION (6 bytes) and ENCRYPTION = not supported, then the terminator.
    std::string options;
    options += '\x00';
    options += std::string("\x00\x0B\x00\x06", 4);
    options += '\x01';
    options += std::string("\x00\x11\x00\x01", 4);
    options += '\xFF';
    options += std::string("\x10\x00\x07\xD0\x00\x00", 6);
    options += '\x02';
    return options;
}

// A remote procedure call as the text "EXEC name @a=N'value', NULL, …" (its text parameters, with
// their names when given; the reading stops at a parameter of another type).
std::string ParseRpc(const std::string& rpc) {
    // The headers begin with their own total length, which includes those four bytes, so the value
    // is directly the offset of the procedure name.
    std::size_t at = Get32(rpc, 0);  // past the headers
    const std::size_t name_chars = Get16(rpc, at);
    at += 2;
    std::string text = "EXEC " + Utf8(rpc.substr(at, 2 * name_chars));
    at += 2 * name_chars + 2;  // the name, then the option flags
    const char* separator = " ";
    while (at < rpc.size()) {
        const std::size_t parameter_name_chars = static_cast<unsigned char>(rpc[at]);
        const std::string parameter_name = Utf8(rpc.substr(at + 1, 2 * parameter_name_chars));
        at += 1 + 2 * parameter_name_chars + 1;  // the name, then the status
        const auto type = static_cast<unsigned char>(rpc.at(at));
        // 0xE7 and 0xEF are NVARCHAR and NCHAR, which share the layout read below. Other types are
        // laid out differently, so the start of the next parameter would be unknown.
        if (type != 0xE7 && type != 0xEF) break;
        at += 1 + 2 + 5;  // type, maximum length, collation
        const std::size_t bytes = Get16(rpc, at);
        at += 2;
        text += separator;
        separator = ", ";
        if (!parameter_name.empty()) text += parameter_name + "=";
        // A length of 0xFFFF stands for NULL and has no data behind it, so the position stays
        // where it is. An empty string has length 0 and becomes N''.
        if (bytes == 0xFFFF) {
            text += "NULL";
        } else {
            text += "N'" + Utf8(rpc.substr(at, bytes)) + "'";
            at += bytes;
        }
    }
    return text;
}

TdsLogin ParseLogin(const std::string& login) {
    // The fixed part of the login holds, from byte 36, four bytes per text field: its offset from
    // the start of the login, then its length in characters. The password, field 2, is described
    // at byte 44.
    auto text = [&](std::size_t field, bool password) {
        const std::size_t at = Get16(login, 36 + 4 * field);
        const std::size_t chars = Get16(login, 36 + 4 * field + 2);
        std::string wide = login.substr(at, 2 * chars);
        if (password) {
            for (char& c : wide) {
                // The client swaps the two halves of each password byte and then XORs with 0xA5,
                // so this undoes the XOR first. The letter a (0x61) arrives as 0xB3; the XOR gives
                // 0x16 and the swap 0x61.
                auto b = static_cast<unsigned char>(c) ^ 0xA5;
                c = static_cast<char>(((b << 4) | (b >> 4)) & 0xFF);
            }
        }
        return Utf8(wide);
    };
    TdsLogin parsed;
    parsed.host = text(0, false);
    parsed.user = text(1, false);
    parsed.password = text(2, true);
    parsed.application = text(3, false);
    parsed.server = text(4, false);
    // The numbers are positions in the login's table, so field 5, which is not kept, must still be
    // counted: the library name is described at byte 36 + 4 * 6 = 60.
    parsed.library = text(6, false);
    parsed.language = text(7, false);
    parsed.database = text(8, false);
    return parsed;
}

std::string LoginReply(const TdsLogin& login) {
    std::string reply;
    // A client that named a database is told of the change from master to it, new name first.
    // Without a name the reply begins with the login acknowledgement.
    if (!login.database.empty()) {
        std::string change;
        change += '\x01';  // the database
        PutShortText(change, login.database);
        PutShortText(change, "master");
        reply += static_cast<char>(kTokenEnvChange);
        Put16(reply, static_cast<std::uint16_t>(change.size()));
        reply += change;
    }
    std::string ack;
    ack += '\x01';
    // The protocol version, TDS 7.4, with its high byte first, unlike the lengths around it.
    ack += std::string("\x74\x00\x00\x04", 4);
    PutShortText(ack, "Test Server");
    ack += std::string("\x10\x00\x00\x00", 4);
    reply += static_cast<char>(kTokenLoginAck);
    Put16(reply, static_cast<std::uint16_t>(ack.size()));
    reply += ack;
    // The Done token ends the login reply: status, command and an eight-byte row count, all zero
    // for a success with nothing counted.
    reply += static_cast<char>(kTokenDone);
    Put16(reply, 0);
    Put16(reply, 0);
    Put64(reply, 0);
    return reply;
}

}  // namespace

TdsReply& TdsReply::Columns(std::vector<TdsColumn> columns) {
    // Kept because Row encodes by the kinds given here. A second call starts another result set in
    // the same reply, and later rows follow the new columns.
    columns_ = std::move(columns);
    bytes_ += static_cast<char>(kTokenColumns);
    Put16(bytes_, static_cast<std::uint16_t>(columns_.size()));
    for (const auto& column : columns_) {
        Put32(bytes_, 0);                                  // user type
        Put16(bytes_, column.identity ? 0x0019 : 0x0009);  // nullable, updatable unknown, identity
        using Kind = TdsColumn::Kind;
        // These are the nullable forms of the types, with the largest size in bytes. Their values
        // carry a length byte in each row, which lets Row send NULL as length 0.
        auto intn = [&](char type, char size) {
            bytes_ += type;
            bytes_ += size;
        };
        switch (column.kind) {
            case Kind::TinyInt: intn('\x26', 1); break;
            case Kind::SmallInt: intn('\x26', 2); break;
            case Kind::Int: intn('\x26', 4); break;
            case Kind::BigInt: intn('\x26', 8); break;
            case Kind::Real: intn('\x6D', 4); break;
            case Kind::Float: intn('\x6D', 8); break;
            case Kind::Money: intn('\x6E', 8); break;
            case Kind::Bit: intn('\x68', 1); break;
            case Kind::DateTime: intn('\x6F', 8); break;
            case Kind::Decimal:
                // 17 bytes are the sign and a 16-byte magnitude, the same size Row writes for a
                // decimal.
                intn('\x6A', 17);
                bytes_ += static_cast<char>(column.precision);
                bytes_ += static_cast<char>(column.scale);
                break;
            case Kind::NVarChar:
                bytes_ += '\xE7';
                // The declared size is in bytes, two for each UTF-16 unit: a length of 50 is sent
                // as 100.
                Put16(bytes_, static_cast<std::uint16_t>(2 * column.length));
                bytes_.append(reinterpret_cast<const char*>(kCollation), sizeof kCollation);
                break;
            case Kind::VarChar:
                bytes_ += '\xA7';
                Put16(bytes_, static_cast<std::uint16_t>(column.length));
                bytes_.append(reinterpret_cast<const char*>(kChineseCollation), sizeof kChineseCollation);
                break;
        }
        PutShortText(bytes_, column.name);
    }
    return *this;
}

TdsReply& TdsReply::Row(const std::vector<TdsValue>& values) {
    // Tested before anything is appended, so a rejected row leaves the reply as it was. A value
    // whose variant type does not fit its column throws std::bad_variant_access later, from
    // std::get, when part of the row has already been written.
    if (values.size() != columns_.size()) throw std::logic_error("row and columns differ in size");
    bytes_ += static_cast<char>(kTokenRow);
    for (std::size_t c = 0; c < values.size(); ++c) {
        const TdsValue& value = values[c];
        using Kind = TdsColumn::Kind;
        const Kind kind = columns_[c].kind;
        if (std::holds_alternative<std::nullptr_t>(value)) {
            // The text kinds have a two-byte length, where 0 is an empty string and 0xFFFF is
            // NULL. For the other kinds a single zero length byte is NULL.
            if (kind == Kind::NVarChar || kind == Kind::VarChar)
                Put16(bytes_, 0xFFFF);
            else
                bytes_ += '\0';
            continue;
        }
        auto integer = [&] { return std::get<std::int64_t>(value); };
        // A length byte, then that many low bytes of the value, lowest first: -2 in an Int column
        // gives 04 FE FF FF FF. Higher bits are dropped, so a value too large for its column is
        // cut.
        auto sized = [&](int size, std::uint64_t bits) {
            bytes_ += static_cast<char>(size);
            for (int i = 0; i < size; ++i) bytes_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
        };
        switch (kind) {
            case Kind::TinyInt: sized(1, static_cast<std::uint64_t>(integer())); break;
            case Kind::SmallInt: sized(2, static_cast<std::uint64_t>(integer())); break;
            case Kind::Int: sized(4, static_cast<std::uint64_t>(integer())); break;
            case Kind::BigInt: sized(8, static_cast<std::uint64_t>(integer())); break;
            case Kind::Bit: sized(1, integer() ? 1 : 0); break;
            case Kind::Real: {
                const float f = static_cast<float>(std::get<double>(value));
                std::uint32_t bits;
                // Copies the bit pattern; a cast would convert the number to an integer and lose
                // its fraction.
                std::memcpy(&bits, &f, sizeof bits);
                sized(4, bits);
                break;
            }
            case Kind::Float: {
                const double d = std::get<double>(value);
                std::uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                sized(8, bits);
                break;
            }
            case Kind::Money: {
                // The high half first, then the low half.
                const auto scaled = static_cast<std::uint64_t>(integer());
                // sized writes the low half first, so the halves are exchanged beforehand. An
                // amount of 1.5 arrives as 15000 (0x3A98) and goes out as 00 00 00 00 98 3A 00 00.
                sized(8, (scaled >> 32) | (scaled << 32));
                break;
            }
            case Kind::DateTime: {
                const double serial = std::get<double>(value);
                const double days = std::floor(serial);
                const auto ticks = static_cast<std::uint32_t>(std::llround((serial - days) * 86400.0 * 300.0));
                // Serial 2 is 1900-01-01, day 0 on the wire, and the time counts in 1/300 second:
                // 2.5 gives day 0 and 12,960,000 ticks. The step through int32 keeps days before
                // 1900 as two's complement, since converting a negative double straight to
                // unsigned is undefined.
                const auto from_1900 = static_cast<std::uint32_t>(static_cast<std::int32_t>(days - 2));
                sized(8, from_1900 | std::uint64_t{ticks} << 32);
                break;
            }
            case Kind::Decimal: {
                const std::int64_t unscaled = integer();
                bytes_ += '\x11';
                // The sign byte is 1 for zero and above, 0 for negative, and the magnitude follows
                // without sign. With scale 2, -12.50 is passed as -1250 and goes out as 11 00 E2
                // 04 and fourteen zero bytes.
                bytes_ += unscaled < 0 ? '\x00' : '\x01';
                Put64(bytes_, static_cast<std::uint64_t>(unscaled < 0 ? -unscaled : unscaled));
                Put64(bytes_, 0);
                break;
            }
            case Kind::NVarChar: {
                const std::string wide = Utf16(std::get<std::string>(value));
                Put16(bytes_, static_cast<std::uint16_t>(wide.size()));
                bytes_ += wide;
                break;
            }
            case Kind::VarChar: {
                const std::string big5 = vb::ToCp950(std::get<std::string>(value));
                // The length counts bytes after conversion, not characters: a Chinese character
                // takes two bytes in CP950.
                Put16(bytes_, static_cast<std::uint16_t>(big5.size()));
                bytes_ += big5;
                break;
            }
        }
    }
    return *this;
}

// Belongs between Columns and the first Row, because the client reads the tokens in the order they
// were appended. The number of origins is not compared with the number of columns.
TdsReply& TdsReply::Origins(const std::vector<std::string>& tables, const std::vector<ColumnOrigin>& columns) {
    std::string names;
    for (const auto& table : tables) {
        // "D06.dbo.t" goes as its three parts.
        std::vector<std::string> parts;
        for (std::size_t start = 0;;) {
            // At the last part find returns npos; the count passed to substr is then larger than
            // what remains, so it takes the rest of the name. A name without dots gives one part.
            const std::size_t dot = table.find('.', start);
            parts.push_back(table.substr(start, dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        names += static_cast<char>(parts.size());
        for (const auto& part : parts) {
            const std::string wide = Utf16(part);
            // Table name parts have a two-byte length in characters, while the base column names
            // further down use the one-byte form.
            Put16(names, static_cast<std::uint16_t>(wide.size() / 2));
            names += wide;
        }
    }
    bytes_ += static_cast<char>(kTokenTableNames);
    Put16(bytes_, static_cast<std::uint16_t>(names.size()));
    bytes_ += names;
    std::string info;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ColumnOrigin& origin = columns[c];
        info += static_cast<char>(c + 1);
        info += static_cast<char>(origin.table);
        // 0x04 marks an expression, 0x08 a key, 0x10 a hidden column and 0x20 a base name that
        // follows the status. A key column that was renamed gets 0x28. The name must be written
        // exactly when 0x20 is set, or the client would misread the next entry.
        const int status = (origin.table == 0 ? 0x04 : 0) | (origin.key ? 0x08 : 0) | (origin.hidden ? 0x10 : 0) |
                           (origin.base_name.empty() ? 0 : 0x20);
        info += static_cast<char>(status);
        if (!origin.base_name.empty()) PutShortText(info, origin.base_name);
    }
    bytes_ += static_cast<char>(kTokenColumnInfo);
    Put16(bytes_, static_cast<std::uint16_t>(info.size()));
    bytes_ += info;
    return *this;
}

TdsReply& TdsReply::Delay(std::chrono::milliseconds delay) {
    // Only stored here. Serve does the waiting, and Finish leaves the delay out of the bytes.
    delay_ = delay;
    return *this;
}

TdsReply& TdsReply::Done(std::int64_t count) {
    bytes_ += static_cast<char>(kTokenDone);
    // Remembers where the two status bytes will stand, since it is not known yet whether another
    // statement follows; Finish sets the bit for that. It must be taken after the token byte and
    // before the status.
    done_positions_.push_back(bytes_.size());
    Put16(bytes_, count >= 0 ? kDoneCount : 0);
    Put16(bytes_, 0xC1);
    Put64(bytes_, static_cast<std::uint64_t>(count >= 0 ? count : 0));
    return *this;
}

// Appends its own Done with the error bit, so a caller needs no Done for the failed statement.
// Further statements may follow it in the same reply.
TdsReply& TdsReply::Error(int number, int severity, const std::string& message) {
    std::string body;
    Put32(body, static_cast<std::uint32_t>(number));
    body += '\x01';  // state
    body += static_cast<char>(severity);
    const std::string wide = Utf16(message);
    Put16(body, static_cast<std::uint16_t>(wide.size() / 2));
    body += wide;
    PutShortText(body, "TESTSERVER");
    PutShortText(body, "");
    Put32(body, 1);  // line
    bytes_ += static_cast<char>(kTokenError);
    Put16(bytes_, static_cast<std::uint16_t>(body.size()));
    bytes_ += body;
    bytes_ += static_cast<char>(kTokenDone);
    done_positions_.push_back(bytes_.size());
    Put16(bytes_, kDoneError);
    Put16(bytes_, 0xC1);
    Put64(bytes_, 0);
    return *this;
}

std::string TdsReply::Finish() const {
    // An empty reply, or one whose statement was left open, is completed on a copy, so this object
    // stays unchanged. The copy has one recorded position, which ends the recursion. Once a Done
    // or Error is present nothing is added, so tokens placed after the last one would remain
    // unterminated.
    if (done_positions_.empty()) return TdsReply(*this).Done().Finish();
    std::string out = bytes_;
    // The last position is left out, because the client stops reading at a Done without the more
    // bit. For Done(3) followed by Done(), the first status changes from 0x0010 to 0x0011 and the
    // second stays 0.
    for (std::size_t i = 0; i + 1 < done_positions_.size(); ++i) {
        const std::size_t at = done_positions_[i];
        const std::uint16_t status = Get16(out, at) | kDoneMore;
        out[at] = static_cast<char>(status & 0xFF);
        out[at + 1] = static_cast<char>(status >> 8);
    }
    return out;
}

TdsTestServer::TdsTestServer(Handler handler) : handler_(std::move(handler)) {
    // The port is left at 0, so the system picks a free one, and getsockname reads back which.
    // Servers in tests running side by side therefore do not collide.
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("the TDS test server cannot listen");
    port_ = ntohs(address.sin_port);
    // Started last, when the listener is ready and the port is known. An exception above leaves no
    // thread running.
    acceptor_ = std::thread([this] { Accept(); });
}

TdsTestServer::~TdsTestServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    // Once the acceptor has ended, no socket or thread can be added, so the two lists below are
    // complete.
    acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        // Wakes threads blocked in recv or poll, whose reads then fail and let Serve return. The
        // lock ends with this block, because a serving thread may still need mutex_ to record
        // something and joining it under the lock would deadlock.
        for (int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
    }
    for (auto& thread : threads_) thread.join();
}

void TdsTestServer::Accept() {
    for (;;) {
        const int socket = ::accept(listener_, nullptr, nullptr);
        // Only the listener's shutdown ends the server. A signal, a connection its client gave up before it was
        // taken, or a network error Linux passes on from a pending connection fails one accept, and every
        // client after it would otherwise wait out its login time-out.
        if (socket < 0 && (errno == EINVAL || errno == EBADF)) return;
        if (socket < 0) continue;
        // Socket and thread are added under one lock. Finished threads stay in the list until the
        // destructor joins them.
        std::lock_guard lock(mutex_);
        sockets_.push_back(socket);
        threads_.emplace_back([this, socket] {
            Serve(socket);
            ::close(socket);
        });
    }
}

// Handles one message at a time, so replies leave in the order of the requests. It returns when
// the client closes, when a read fails, on an unknown packet type, or when something other than an
// attention arrives during a delay.
void TdsTestServer::Serve(int socket) {
    unsigned char type = 0;
    std::string payload;
    while (ReadMessage(socket, type, payload)) {
        if (type == kPacketPreLogin) {
            SendMessage(socket, PreLoginReply());
        } else if (type == kPacketLogin) {
            const TdsLogin login = ParseLogin(payload);
            {
                // Recorded before the reply is sent, so a test that has seen its login succeed
                // finds it in Logins. The lock is released before the socket is written.
                std::lock_guard lock(mutex_);
                logins_.push_back(login);
            }
            SendMessage(socket, LoginReply(login));
        } else if (type == kPacketBatch || type == kPacketRpc) {
            // The batch text follows the headers, whose total length comes first.
            const std::string sql = type == kPacketRpc ? ParseRpc(payload) : Utf8(payload.substr(Get32(payload, 0)));
            {
                std::lock_guard lock(mutex_);
                batches_.push_back(sql);
            }
            // Called without the lock, so a handler may itself ask for Batches or Logins. Handlers
            // of several connections can run at the same time, so state they share needs its own
            // protection.
            const TdsReply reply = handler_(sql);
            if (reply.delay().count() > 0) {
                // The statement runs for its time unless an attention stops it first.
                pollfd waiting{socket, POLLIN, 0};
                // A result of 0 means the delay passed quietly, and the reply is sent below.
                // Otherwise the client sent something or hung up, and the message is read here.
                if (::poll(&waiting, 1, static_cast<int>(reply.delay().count())) > 0) {
                    if (!ReadMessage(socket, type, payload) || type != kPacketAttention) return;
                    AnswerAttention(socket);
                    // The prepared reply is dropped: a cancelled statement gets just the
                    // attention's Done, and the connection goes on with the next message.
                    continue;
                }
            }
            SendMessage(socket, reply.Finish());
        } else if (type == kPacketTransaction) {
            // A transaction manager request, kept as the T-SQL it stands for.
            const std::uint16_t request = Get16(payload, Get32(payload, 0));
            const char* meaning = request == 5   ? "BEGIN TRANSACTION"
                                  : request == 7 ? "COMMIT TRANSACTION"
                                  : request == 8 ? "ROLLBACK TRANSACTION"
                                                 : "(transaction request)";
            {
                std::lock_guard lock(mutex_);
                batches_.push_back(meaning);
            }
            SendMessage(socket, TdsReply().Finish());
        } else if (type == kPacketAttention) {
            // An attention can also arrive after the reply has gone out. It still needs its
            // answer, since the client waits for a Done with the attention bit before it uses the
            // connection again.
            AnswerAttention(socket);
        } else {
            return;
        }
    }
}

void TdsTestServer::AnswerAttention(int socket) {
    {
        std::lock_guard lock(mutex_);
        // Counted before the answer is sent, so a test whose cancel has returned already sees it
        // in Attentions.
        ++attentions_;
    }
    std::string done;
    done += static_cast<char>(kTokenDone);
    Put16(done, kDoneAttention);
    Put16(done, 0);
    Put64(done, 0);
    SendMessage(socket, done);
}

std::vector<TdsLogin> TdsTestServer::Logins() const {
    std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so the caller gets a snapshot that serving threads
    // can no longer change.
    return logins_;
}

std::vector<std::string> TdsTestServer::Batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
}

int TdsTestServer::Attentions() const {
    std::lock_guard lock(mutex_);
    return attentions_;
}

}  // namespace qv::testing
