#include "foundation/connection_settings.h"

#include <fmt/format.h>

#include <random>
#include <string>
#include <unordered_map>

#include "foundation/cipher.h"
#include "foundation/credential_archives.h"
#include "platform/ado/provider.h"
#include "platform/settings/vb_settings.h"
#include "platform/system/thread_state.h"

namespace qv::foundation {
namespace {

// A password nobody has to know: the embedded engine accepts any account.
std::string RandomPassword() {
    std::random_device device;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string password;
    for (int i = 0; i < 20; ++i) password += fmt::format("{:x}", digit(device));
    return password;
}

// The plain texts of the stored client-data texts this thread deciphered, by stored text: a call reads the
// same few values every time, and the thread's cipher gives the same plain text for the same stored text.
// Only a text deciphered to something is kept (one that fails gives nothing, and reports its failure each
// time); the list is emptied once it holds kDecipheredKept texts.
struct DecipheredClientData {
    std::unordered_map<std::string, std::string> by_stored;
};
constexpr std::size_t kDecipheredKept = 64;

std::string Deciphered(const std::string& stored) {
    if (stored.empty() || UseExternalDecryptor()) {
        std::int16_t key_number = 0;
        return Crypt().Fun解密(stored, key_number);
    }
    auto& kept = ThreadState<DecipheredClientData>().by_stored;
    if (const auto found = kept.find(stored); found != kept.end()) return found->second;
    std::int16_t key_number = 0;
    std::string plain = Crypt().Fun解密(stored, key_number);
    if (!plain.empty()) {
        if (kept.size() >= kDecipheredKept) kept.clear();
        kept.emplace(stored, plain);
    }
    return plain;
}

}  // namespace

std::string ReadClientData(std::string_view key) {
    return Deciphered(settings::GetSetting(kDrevonaApp, kClientDataSection, key, ""));
}

void SaveClientData(std::string_view key, std::string_view value) {
    settings::SaveSetting(kDrevonaApp, kClientDataSection, key, Crypt().Fun加密(value, false));
}

std::string ConnectionSetting(std::string_view key, std::string_view default_value) {
    return settings::GetSetting(kQvLinkApp, kConnectionSection, key, default_value);
}

ExplicitServerAccount FunExplicitServerAccount() {
    ExplicitServerAccount result;
    result.account = ConnectionSetting(kExplicitAccountKey, "pcxgikf");
    const std::string stored = ConnectionSetting(kExplicitPasswordKey, "");
    std::int16_t key_number = 0;
    result.password = stored.empty() ? std::string("4093") : Crypt().Fun解密(stored, key_number);
    return result;
}

void WriteEmbeddedConnectionSettings() {
    const std::string password = RandomPassword();
    WriteSetupArchive(kEmbeddedAccount, password);
    // LAN mode: the keys carry no access-mode suffix.
    settings::DeleteSetting(kDrevonaApp, "ClientOptions", "本機上次呼叫遠端主機方式");
    SaveClientData("servername", ado::kEmbeddedServer);
    SaveClientData("UserPort", "");
    SaveClientData("IISPort", "0");
    SaveClientData("serverlink", "");
    SaveClientData("UserId", kEmbeddedAccount);
    SaveClientData("UserPwd", password);
}

std::string NewDemoPassword() {
    constexpr std::string_view kSymbols = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, kSymbols.size() - 1);
    std::string password;
    for (int i = 0; i < 12; ++i) password += kSymbols[pick(device)];
    return password;
}

void WriteRememberedLogin(std::string_view account, std::string_view password) {
    settings::SaveSetting(kDrevonaApp, "Clientlog", "ID4", Crypt().Fun加密(account, false));
    settings::SaveSetting(kDrevonaApp, "Clientlog", "ID6", Crypt().Fun加密(password, false));
}

}  // namespace qv::foundation
