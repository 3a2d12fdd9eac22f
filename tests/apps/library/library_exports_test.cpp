// The four exports of libqvlink.so, found by name in the loaded library as a COM host finds them:
// registration, the class factory of each class, and the unload answer while objects live.
#include <dlfcn.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "qvlink/com.h"
#include "support/temp_home.h"

namespace {

using qv::com::ClassFactory;
using qv::com::Guid;

struct Library {
    void* handle = ::dlopen(QVLINK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ~Library() {
        if (handle != nullptr) ::dlclose(handle);
    }
    template <typename F>
    F* Export(const char* name) const {
        return reinterpret_cast<F*>(::dlsym(handle, name));
    }
};

Guid Id(const char* text) {
    // The layout of a class id, filled from its text without the library's help.
    Guid id;
    unsigned d4[8];
    std::sscanf(text, "{%8x-%4hx-%4hx-%2x%2x-%2x%2x%2x%2x%2x%2x}", &id.Data1, &id.Data2, &id.Data3, &d4[0], &d4[1],
                &d4[2], &d4[3], &d4[4], &d4[5], &d4[6], &d4[7]);
    for (int i = 0; i < 8; ++i) id.Data4[i] = static_cast<std::uint8_t>(d4[i]);
    return id;
}

TEST(LibraryExports, RegisterHandOutFactoriesAndAnswerUnloadFromLiveObjects) {
    qv::testing::TempHome home;
    Library library;
    ASSERT_NE(library.handle, nullptr) << ::dlerror();
    auto* register_server = library.Export<long()>("DllRegisterServer");
    auto* unregister_server = library.Export<long()>("DllUnregisterServer");
    auto* can_unload = library.Export<long()>("DllCanUnloadNow");
    auto* get_class_object = library.Export<long(const Guid*, const Guid*, void**)>("DllGetClassObject");
    ASSERT_TRUE(register_server && unregister_server && can_unload && get_class_object);

    EXPECT_EQ(register_server(), 0);
    EXPECT_EQ(can_unload(), 0);
    const Guid factory_iid = Id(qv::com::kIClassFactory.data());
    const Guid dispatch = Id(qv::com::kIDispatch.data());
    for (const char* clsid : {"{FA04616C-9B80-4D61-8228-5BC1963E07CB}", "{517848C0-CC2C-4B25-91B1-C51F85FB9785}",
                              "{F1A2A721-6582-4099-BC3B-64D556249245}"}) {
        const Guid id = Id(clsid);
        void* factory = nullptr;
        ASSERT_EQ(get_class_object(&id, &factory_iid, &factory), 0) << clsid;
        std::shared_ptr<qv::vb::Object> object;
        ASSERT_EQ(static_cast<ClassFactory*>(factory)->CreateInstance(dispatch, object), 0) << clsid;
        EXPECT_TRUE(object);
        EXPECT_EQ(can_unload(), qv::com::kFalse) << clsid;
        object.reset();
        EXPECT_EQ(can_unload(), qv::com::kOk) << clsid;
    }
    const Guid unknown = Id("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    void* factory = nullptr;
    EXPECT_EQ(get_class_object(&unknown, &factory_iid, &factory), qv::com::kClassNotAvailable);
    EXPECT_EQ(unregister_server(), 0);
}

}  // namespace
