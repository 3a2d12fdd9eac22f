// Class factories and registry entries of the in-process server's classes. Any thread: a factory holds
// only its class description; the registry serialises its own writes.
#include "platform/com/com_class.h"

#include <stdexcept>

#include "platform/settings/registry.h"

namespace qv::com {

long ComClassFactory::CreateInstance(const Guid& iid, std::shared_ptr<vb::Object>& object) {
    object.reset();
    bool known = iid == GuidOf(kIUnknown) || iid == GuidOf(kIDispatch);
    for (const Guid& own : class_.interfaces) known = known || iid == own;
    if (!known) return kNoInterface;
    object = class_.create();
    return kOk;
}

long ComClassFactory::LockServer(bool lock) {
    AddServerLock(lock);
    return kOk;
}

Guid GuidOf(std::string_view text) {
    auto id = ParseGuid(text);
    if (!id) throw std::logic_error("malformed id literal");
    return *id;
}

void RegisterComClass(const ComClass& description, const std::string& library_path) {
    const std::string clsid = GuidText(description.clsid);
    const std::string prog_key = "HKCR\\" + description.prog_id + "\\";
    settings::WriteRegistry(prog_key, description.prog_id);
    settings::WriteRegistry(prog_key + "CLSID\\", clsid);
    const std::string class_key = "HKCR\\CLSID\\" + clsid + "\\";
    settings::WriteRegistry(class_key, description.prog_id);
    settings::WriteRegistry(class_key + "ProgID\\", description.prog_id);
    settings::WriteRegistry(class_key + "InprocServer32\\", library_path);
    settings::WriteRegistry(class_key + "InprocServer32\\ThreadingModel", "Apartment");
    for (const Guid& iid : description.interfaces)
        settings::WriteRegistry("HKCR\\Interface\\" + GuidText(iid) + "\\", description.interface_name);
}

void UnregisterComClass(const ComClass& description) {
    settings::DeleteRegistry("HKCR\\" + description.prog_id + "\\");
    settings::DeleteRegistry("HKCR\\CLSID\\" + GuidText(description.clsid) + "\\");
    for (const Guid& iid : description.interfaces) settings::DeleteRegistry("HKCR\\Interface\\" + GuidText(iid) + "\\");
}

std::optional<Guid> ClsidFromProgId(std::string_view prog_id) {
    if (prog_id.empty()) return std::nullopt;
    auto text = settings::ReadRegistry("HKCR\\" + std::string(prog_id) + "\\CLSID\\");
    if (!text) return std::nullopt;
    return ParseGuid(*text);
}

}  // namespace qv::com
