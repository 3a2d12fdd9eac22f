// QvLogIN: the login check of the account remembered for this computer. The last accepted account is
// kept per client thread (LoginAccount); an object is used on its own thread only.
#include "qvlink/qv_login.h"

#include <array>

#include "foundation/cipher.h"
#include "foundation/query_runner.h"
#include "foundation/ui_helpers.h"
#include "platform/settings/vb_settings.h"
#include "platform/system/thread_state.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "service/composition.h"
#include "service/login_state.h"
#include "service/request_preparation.h"

namespace qv::service {

LoginState& Login() {
    return ThreadState<LoginState>();
}

}  // namespace qv::service

namespace qv {
namespace {

// Account names that stand for the scopes of saved rows and can never log in.
constexpr std::array<std::string_view, 5> kReservedAccounts = {"", "\\系統的", "\\管理者", "\\使用者", "\\暫存的"};

std::string Decoded(const std::string& stored) {
    std::int16_t key_number = 0;
    return foundation::Crypt().Fun解密(stored, key_number);
}

// The check reads syslogininfo through the call's connection. A check made outside a call of QvConnection
// has none on its thread: it connects through the connection chain as a call does, and lets that
// connection go when it is done.
class CheckConnection {
public:
    CheckConnection() : own_(!foundation::QueryRunner().Conn) {
        if (!own_) return;
        service::Sub_InitLogFolder();
        service::Sub_LoadEnvironment(true, message_);
    }
    ~CheckConnection() {
        if (own_) foundation::Sub_CloseConnection(foundation::QueryRunner().Conn);
    }
    CheckConnection(const CheckConnection&) = delete;
    CheckConnection& operator=(const CheckConnection&) = delete;

    // The connect message; empty when connected.
    const std::string& Message() const { return message_; }

private:
    bool own_;
    std::string message_;
};

}  // namespace

void QvLogIN::GSub_Login() {
    service::ComposeSystem();
    computer_ = vb::UCase(foundation::GFunStr_ComputerName());
    account_ = Decoded(settings::GetSetting("Drevona", "Clientlog", "ID4",
                                            foundation::Crypt().Fun加密(service::Login().LoginAccount, false)));
    password_ = Decoded(settings::GetSetting("Drevona", "Clientlog", "ID6", ""));
    Sub_CheckLogin();
}

void QvLogIN::Sub_CheckLogin() {
    // Only a failure writes the message: a later success leaves the last failure's message in place.
    try {
        for (std::string_view reserved : kReservedAccounts) {
            if (account_ == reserved) {
                ErrorMsg_ = "帳號不能為[ " + account_ + " ],請重新輸入!";
                return;
            }
        }
        const std::string account = vb::Replace(vb::UCase(vb::Trim(account_)), "'", "");
        const std::string password = vb::Replace(vb::Trim(password_), "'", "");
        if (account != computer_) {
            const CheckConnection connection;
            if (!connection.Message().empty()) {
                ErrorMsg_ = connection.Message();
                return;
            }
            auto recordset = foundation::FunRs_Execute("select * from syslogininfo where ID='" + account + "' ", "");
            if (!recordset) {
                const std::string& query_error = foundation::QueryRunner().LastQueryError;
                ErrorMsg_ = query_error.empty() ? vb::ErrorDescription(91) : query_error;
                return;
            }
            if (recordset->Eof()) {
                ErrorMsg_ = "此帳號無法在他台電腦使用,請重新輸入!";
                return;
            }
            if (vb::TextOf(recordset->Fields("PassWord").Value()) != password) {
                ErrorMsg_ = "密碼錯誤,請重新輸入!";
                return;
            }
        }
        service::Login().LoginAccount = account;
    } catch (const vb::Error& error) {
        ErrorMsg_ = error.description;
    }
}

}  // namespace qv
