// The traditional PKWARE encryption of zip entries (the "ZipCrypto" stream cipher): three keys set up
// from the password and stirred by every plain byte. Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::zip {

class TraditionalCipher {
public:
    explicit TraditionalCipher(std::string_view password);

    // Deciphers `data` in place, byte after byte, carrying the key state from one call to the next.
    void Decipher(std::string& data);

private:
    void Stir(std::uint8_t plain);

    std::array<std::uint32_t, 3> keys_{0x12345678u, 0x23456789u, 0x34567890u};
};

}  // namespace qv::zip
