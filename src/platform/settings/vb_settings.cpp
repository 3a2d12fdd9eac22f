#include "platform/settings/vb_settings.h"

#include <fmt/format.h>

#include "platform/settings/registry.h"
#include "qvlink/errors.h"

namespace qv::settings {
namespace {

constexpr std::string_view kRoot = "HKCU\\Software\\VB and VBA Program Settings";

// A name may not hold the separator, or it would reach into another application's or section's key.
void CheckName(std::string_view name) {
    if (name.find('\\') != std::string_view::npos) vb::Raise(5);
}

std::string SectionKey(std::string_view app, std::string_view section) {
    CheckName(app);
    CheckName(section);
    std::string key;
    key.reserve(kRoot.size() + app.size() + section.size() + 2);
    key.append(kRoot).append(1, '\\').append(app).append(1, '\\').append(section);
    return key;
}

}  // namespace

std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view default_value) {
    if (app.empty() || section.empty() || key.empty()) return std::string(default_value);
    CheckName(key);
    // The names hold no "\": the section's key is the value's key as the store keeps it, and `key` its name.
    auto value = ReadRegistryValue(SectionKey(app, section), key);
    return value ? std::move(*value) : std::string(default_value);
}

void SaveSetting(std::string_view app, std::string_view section, std::string_view key, std::string_view value) {
    if (app.empty() || section.empty() || key.empty()) vb::Raise(5);
    CheckName(key);
    WriteRegistry(SectionKey(app, section) + "\\" + std::string(key), value);
}

bool DeleteSetting(std::string_view app, std::string_view section, std::string_view key) {
    if (app.empty() || (section.empty() && !key.empty())) vb::Raise(5);
    CheckName(app);
    if (section.empty()) return DeleteRegistry(fmt::format("{}\\{}\\", kRoot, app));
    if (key.empty()) return DeleteRegistry(SectionKey(app, section) + "\\");
    CheckName(key);
    return DeleteRegistry(SectionKey(app, section) + "\\" + std::string(key));
}

std::vector<std::pair<std::string, std::string>> GetAllSettings(std::string_view app, std::string_view section) {
    if (app.empty() || section.empty()) return {};
    auto values = RegistryValues(SectionKey(app, section));
    std::erase_if(values, [](const auto& v) { return v.first.empty(); });
    return values;
}

}  // namespace qv::settings
