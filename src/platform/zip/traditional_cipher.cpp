// The key schedule of the traditional zip encryption: key 0 and key 2 run through the CRC-32 table,
// key 1 through a linear congruence.
#include "platform/zip/traditional_cipher.h"

#include <zlib.h>

namespace qv::zip {
namespace {

std::uint32_t CrcStep(std::uint32_t crc, std::uint8_t byte) {
    static const z_crc_t* const table = get_crc_table();
    return static_cast<std::uint32_t>(table[(crc ^ byte) & 0xFFu]) ^ (crc >> 8);
}

}  // namespace

TraditionalCipher::TraditionalCipher(std::string_view password) {
    for (char c : password) Stir(static_cast<std::uint8_t>(c));
}

void TraditionalCipher::Stir(std::uint8_t plain) {
    keys_[0] = CrcStep(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFFu)) * 134775813u + 1u;
    keys_[2] = CrcStep(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
}

void TraditionalCipher::Decipher(std::string& data) {
    for (char& c : data) {
        const std::uint32_t temp = (keys_[2] & 0xFFFFu) | 2u;
        const auto plain = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ ((temp * (temp ^ 1u)) >> 8));
        Stir(plain);
        c = static_cast<char>(plain);
    }
}

}  // namespace qv::zip
