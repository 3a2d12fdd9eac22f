// Fuzz target of the cipher's decoders: any byte string decodes to a text (the empty text when it is
// no valid encoding) through both formats and the keyed text decoder; nothing may escape or crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static thread_local qv::foundation::cls_加解密 crypt{qv::foundation::CipherParams{}};
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int16_t key_number = 0;
    const std::string decoded = crypt.Fun解密(text, key_number);
    crypt.Fun金鑰解密(text, "key");
    crypt.Fun加密(decoded, false);
    return 0;
}
