// The writer of the [Clients] usage row the wizard adds when it queues a background computation. The
// usage records belong to the request service, which ranks above the wizard: the service composition
// point installs its writer once; until then no row is written.
#pragma once

#include <functional>
#include <string_view>

namespace qv::wizard {

// Program, user name, suffix and time mode, as the service's usage-row writer takes them.
using UsageRecordWriter = std::function<void(std::string_view program, std::string_view user_name,
                                             std::string_view suffix, std::string_view time_mode)>;

// Installs the writer (an empty one removes it).
void SetUsageRecordWriter(UsageRecordWriter writer);

// Writes one usage row through the installed writer; nothing when none is installed.
void Sub_WriteWizardUsageRecord(std::string_view program, std::string_view user_name, std::string_view suffix,
                                std::string_view time_mode);

}  // namespace qv::wizard
