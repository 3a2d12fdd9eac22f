#include "platform/system/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <string_view>

namespace qv::platform {

void* FindModuleEntry(const char* file_name, const char* entry_name, std::string& failure) {
    std::string beside;
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&FindModuleEntry), &self) != 0 && self.dli_fname != nullptr &&
        std::string_view(self.dli_fname).find('/') != std::string_view::npos)
        beside = (std::filesystem::path(self.dli_fname).parent_path() / file_name).string();
    for (const std::string& name : {beside, std::string(file_name)}) {
        if (name.empty()) continue;
        void* module = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            failure = ::dlerror();
            continue;
        }
        if (void* entry = ::dlsym(module, entry_name)) {
            failure.clear();
            return entry;
        }
        failure = std::string(file_name) + " has no " + entry_name;
    }
    return nullptr;
}

}  // namespace qv::platform
