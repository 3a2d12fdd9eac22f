// The library's in-process server: registration of the three classes, creation by ProgID through the
// class factory, the exports' answers, and the unload answer from the count of live objects.
#include <gtest/gtest.h>

#include "platform/settings/registry.h"
#include "qvlink/com.h"
#include "qvlink/qv_connection.h"
#include "qvlink/qv_login.h"
#include "qvlink/qv_recordset.h"
#include "support/temp_home.h"

namespace qv::com {
namespace {

TEST(ComServer, RegisteredClassesAreMadeByProgIdAndUnregisteredOnesAreNot) {
    qv::testing::TempHome home;
    EXPECT_THROW(CreateObject("QVDATA.QvConnection"), ComError);
    ASSERT_EQ(DllRegisterServer(), kOk);
    EXPECT_EQ(settings::ReadRegistry("HKCR\\QVDATA.QvConnection\\CLSID\\"), "{FA04616C-9B80-4D61-8228-5BC1963E07CB}");
    EXPECT_EQ(settings::ReadRegistry("HKCR\\QVDATA.QvLogIN\\CLSID\\"), "{517848C0-CC2C-4B25-91B1-C51F85FB9785}");
    EXPECT_EQ(settings::ReadRegistry("HKCR\\QVDATA.QvRecordset\\CLSID\\"), "{F1A2A721-6582-4099-BC3B-64D556249245}");
    EXPECT_EQ(settings::ReadRegistry("HKCR\\Interface\\{130CF4B6-0121-4B30-8464-E20C0F29F0E8}\\"), "_QvConnection");

    EXPECT_TRUE(std::dynamic_pointer_cast<QvConnection>(CreateObject("QVDATA.QvConnection")));
    EXPECT_TRUE(std::dynamic_pointer_cast<QvLogIN>(CreateObject("QVDATA.QvLogIN")));
    EXPECT_TRUE(std::dynamic_pointer_cast<QvRecordset>(CreateObject("QVDATA.QvRecordset")));

    ASSERT_EQ(DllUnregisterServer(), kOk);
    try {
        CreateObject("QVDATA.QvLogIN");
        FAIL() << "made an unregistered class";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number, 429);
        EXPECT_EQ(error.description, "ActiveX component can't create object");
    }
}

TEST(ComServer, GetClassObjectAnswersKnownClassesThroughTheFactoryInterface) {
    const Guid connection = *ParseGuid("{FA04616C-9B80-4D61-8228-5BC1963E07CB}");
    const Guid unknown_class = *ParseGuid("{00000000-1111-2222-3333-444444444444}");
    const Guid factory_iid = *ParseGuid(kIClassFactory);
    const Guid dispatch = *ParseGuid(kIDispatch);
    void* factory = &factory;
    EXPECT_EQ(DllGetClassObject(&unknown_class, &factory_iid, &factory), kClassNotAvailable);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(DllGetClassObject(&connection, &dispatch, &factory), kNoInterface);
    EXPECT_EQ(DllGetClassObject(&connection, &factory_iid, nullptr), kInvalidPointer);
    ASSERT_EQ(DllGetClassObject(&connection, &factory_iid, &factory), kOk);
    std::shared_ptr<vb::Object> object;
    const Guid old_interface = *ParseGuid("{7E45C0A1-24E9-4A68-AA2A-D5D3F3F790FB}");
    EXPECT_EQ(static_cast<ClassFactory*>(factory)->CreateInstance(old_interface, object), kOk);
    EXPECT_TRUE(std::dynamic_pointer_cast<QvConnection>(object));
}

TEST(ComServer, LibraryMayUnloadOnlyWhenNoObjectLivesAndNoFactoryIsLocked) {
    ASSERT_EQ(DllCanUnloadNow(), kOk);
    {
        auto connection = std::make_shared<QvConnection>();
        QvRecordset holder;
        EXPECT_EQ(DllCanUnloadNow(), kFalse);
    }
    EXPECT_EQ(DllCanUnloadNow(), kOk);
    const Guid login = *ParseGuid("{517848C0-CC2C-4B25-91B1-C51F85FB9785}");
    const Guid factory_iid = *ParseGuid(kIUnknown);
    void* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(&login, &factory_iid, &factory), kOk);
    static_cast<ClassFactory*>(factory)->LockServer(true);
    EXPECT_EQ(DllCanUnloadNow(), kFalse);
    static_cast<ClassFactory*>(factory)->LockServer(false);
    EXPECT_EQ(DllCanUnloadNow(), kOk);
}

}  // namespace
}  // namespace qv::com
