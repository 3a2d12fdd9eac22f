// The in-process server of the library's three public classes: their ids and ProgIDs, the exports
// DllRegisterServer, DllUnregisterServer, DllGetClassObject and DllCanUnloadNow, and CreateObject by
// ProgID. The class table is built once, read-only afterwards; any thread.
#include <array>
#include <filesystem>

#include "foundation/logs.h"
#include "platform/com/com_class.h"
#include "platform/system/system_info.h"
#include "qvlink/qv_connection.h"
#include "qvlink/qv_login.h"
#include "qvlink/qv_recordset.h"

namespace qv::com {
namespace {

std::array<ComClassFactory, 3>& Factories() {
    static std::array<ComClassFactory, 3> factories{
        ComClassFactory(
            {"QVDATA.QvConnection",
             "_QvConnection",
             GuidOf("{FA04616C-9B80-4D61-8228-5BC1963E07CB}"),
             {GuidOf("{68013DB9-CED5-4E4A-AEC7-679CA7BD3A8B}"), GuidOf("{130CF4B6-0121-4B30-8464-E20C0F29F0E8}"),
              GuidOf("{7E45C0A1-24E9-4A68-AA2A-D5D3F3F790FB}")},
             [] { return std::make_shared<QvConnection>(); }}),
        ComClassFactory({"QVDATA.QvLogIN",
                         "_QvLogIN",
                         GuidOf("{517848C0-CC2C-4B25-91B1-C51F85FB9785}"),
                         {GuidOf("{33934932-D1DA-4A5A-9E4C-FA0F5BEDAFC8}")},
                         [] { return std::make_shared<QvLogIN>(); }}),
        ComClassFactory({"QVDATA.QvRecordset",
                         "_QvRecordset",
                         GuidOf("{F1A2A721-6582-4099-BC3B-64D556249245}"),
                         {GuidOf("{B502CE45-8C5F-4020-96C9-D750FD11D0BF}")},
                         [] { return std::make_shared<QvRecordset>(); }}),
    };
    return factories;
}

ComClassFactory* FactoryOf(const Guid& clsid) {
    for (auto& factory : Factories())
        if (factory.Description().clsid == clsid) return &factory;
    return nullptr;
}

// The file registration names as the class's server: the loaded library (or the program it is linked into).
std::string LibraryPath() {
    const std::string folder = platform::AppPath();
    const std::filesystem::path library = std::filesystem::path(folder) / "libqvlink.so";
    return std::filesystem::exists(library) ? library.string() : folder;
}

}  // namespace

std::shared_ptr<vb::Object> CreateObject(std::string_view prog_id) {
    const ComError cannot_create(429, "ActiveX component can't create object");
    auto clsid = ClsidFromProgId(prog_id);
    if (!clsid) throw cannot_create;
    void* factory = nullptr;
    const Guid factory_iid = GuidOf(kIClassFactory);
    if (DllGetClassObject(&*clsid, &factory_iid, &factory) != kOk) throw cannot_create;
    std::shared_ptr<vb::Object> object;
    if (static_cast<ClassFactory*>(factory)->CreateInstance(GuidOf(kIDispatch), object) != kOk) throw cannot_create;
    return object;
}

}  // namespace qv::com

using namespace qv::com;

extern "C" long DllRegisterServer() {
    try {
        for (const auto& factory : Factories()) RegisterComClass(factory.Description(), LibraryPath());
        return kOk;
    } catch (const std::exception& error) {
        qv::foundation::Sub_ErrorLog(std::string("DllRegisterServer: ") + error.what());
        return kCannotWriteRegistry;
    }
}

extern "C" long DllUnregisterServer() {
    try {
        for (const auto& factory : Factories()) UnregisterComClass(factory.Description());
        return kOk;
    } catch (const std::exception& error) {
        qv::foundation::Sub_ErrorLog(std::string("DllUnregisterServer: ") + error.what());
        return kCannotWriteRegistry;
    }
}

extern "C" long DllCanUnloadNow() {
    return LiveObjectCount() == 0 ? kOk : kFalse;
}

extern "C" long DllGetClassObject(const Guid* clsid, const Guid* iid, void** factory) {
    if (factory == nullptr) return kInvalidPointer;
    *factory = nullptr;
    if (clsid == nullptr || iid == nullptr) return kInvalidPointer;
    ComClassFactory* found = FactoryOf(*clsid);
    if (found == nullptr) return kClassNotAvailable;
    if (!(*iid == GuidOf(kIClassFactory) || *iid == GuidOf(kIUnknown))) return kNoInterface;
    *factory = static_cast<ClassFactory*>(found);
    return kOk;
}
