// The installed usage-row writer of the wizard.
#include "wizard/usage_record_hook.h"

#include <utility>

namespace qv::wizard {
namespace {

// Holds the one writer shared by the whole process in a static built on first use, which
// installing replaces and writing a row calls.
UsageRecordWriter& InstalledWriter() {
    static UsageRecordWriter writer;
    return writer;
}

}  // namespace

void SetUsageRecordWriter(UsageRecordWriter writer) {
    InstalledWriter() = std::move(writer);
}

void Sub_WriteWizardUsageRecord(std::string_view program, std::string_view user_name, std::string_view suffix,
                                std::string_view time_mode) {
    // Calling an empty std::function throws, hence the test.
    if (const UsageRecordWriter& writer = InstalledWriter()) writer(program, user_name, suffix, time_mode);
}

}  // namespace qv::wizard
