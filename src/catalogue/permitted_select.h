// The check every translated command passes before it may run: parsed with the system's own T-SQL parser,
// it must be exactly one SELECT (unions and sub-queries allowed) without INTO or variable assignment, and
// every table it reads must be a view the translator wrote for a permitted display name, a view a sample
// placeholder's replacement reads, or a derived table. Pure; any thread.
#pragma once

#include "catalogue/translated_command.h"

namespace qv::catalogue {

bool IsPermittedSelect(const TranslatedCommand& command);

}  // namespace qv::catalogue
