// QvLogIN (ProgID "QVDATA.QvLogIN"): checks that the account remembered for this computer may log in
// here; a failed check leaves its message in ErrorMsg, which a later successful check does not clear
// (empty only until the first failure). Apartment-threaded: an object is used on the thread that made
// it; the last accepted account is kept per thread.
#pragma once

#include <string>

#include "qvlink/com.h"
#include "qvlink/variant.h"

namespace qv {

class QvLogIN : public vb::Object {
public:
    // Reads the remembered account and password and checks them; never raises.
    void GSub_Login();
    const std::string& get_ErrorMsg() const { return ErrorMsg_; }

private:
    void Sub_CheckLogin();

    std::string computer_;
    std::string account_;
    std::string password_;
    std::string ErrorMsg_;
    com::LiveObject live_;
};

}  // namespace qv
