// The in-process server face of libqvlink.so: class and interface ids, the four library exports, the
// class factory they hand out, creation by ProgID, and the count of live objects that decides whether
// the library may be unloaded. Any thread: the counts are atomic, each object stays on its own thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "qvlink/variant.h"

namespace qv::com {

// A class or interface id in the Windows memory layout.
struct Guid {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
    friend bool operator==(const Guid& a, const Guid& b);
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, either letter case); nothing otherwise.
std::optional<Guid> ParseGuid(std::string_view text);
// The braced, upper-case text of an id.
std::string GuidText(const Guid& id);

// Result codes of the exports and the factory, with their Windows values.
inline constexpr long kOk = 0;
inline constexpr long kFalse = 1;
inline constexpr long kNoInterface = static_cast<std::int32_t>(0x80004002);
inline constexpr long kInvalidPointer = static_cast<std::int32_t>(0x80004003);
inline constexpr long kNoAggregation = static_cast<std::int32_t>(0x80040110);
inline constexpr long kClassNotAvailable = static_cast<std::int32_t>(0x80040111);
inline constexpr long kCannotWriteRegistry = static_cast<std::int32_t>(0x80040201);

// The interfaces every class answers besides its own, and the factory's.
inline constexpr std::string_view kIUnknown = "{00000000-0000-0000-C000-000000000046}";
inline constexpr std::string_view kIDispatch = "{00020400-0000-0000-C000-000000000046}";
inline constexpr std::string_view kIClassFactory = "{00000001-0000-0000-C000-000000000046}";

// What DllGetClassObject hands out: one factory per class, living as long as the library.
class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    // A new object of the class seen through interface `iid` (its own interfaces, IUnknown or IDispatch);
    // kNoInterface for any other id.
    virtual long CreateInstance(const Guid& iid, std::shared_ptr<vb::Object>& object) = 0;
    // Keeps the library loaded while locked (counted).
    virtual long LockServer(bool lock) = 0;
};

// Makes an object of the registered class `prog_id` the way VB's CreateObject does: the ProgID is looked
// up in the settings registry, its class id asked of the library's class factory. Raises ComError 429
// "ActiveX component can't create object" when the ProgID is not registered or the class is unknown.
std::shared_ptr<vb::Object> CreateObject(std::string_view prog_id);

// A member of every public class: counts the live objects, so DllCanUnloadNow answers kFalse while any
// object (or a factory lock) exists.
class LiveObject {
public:
    LiveObject();
    LiveObject(const LiveObject&);
    LiveObject& operator=(const LiveObject&) { return *this; }
    ~LiveObject();
};
// Live objects and factory locks now.
long LiveObjectCount();

}  // namespace qv::com

extern "C" {
// Writes every class's ProgID, class id, interfaces and library path to the settings registry.
long DllRegisterServer();
// Removes what DllRegisterServer wrote.
long DllUnregisterServer();
// kOk when no object of the library is alive and no factory is locked, kFalse otherwise.
long DllCanUnloadNow();
// The class factory (a qv::com::ClassFactory*) of class `clsid` asked through IClassFactory or IUnknown.
long DllGetClassObject(const qv::com::Guid* clsid, const qv::com::Guid* iid, void** factory);
}
