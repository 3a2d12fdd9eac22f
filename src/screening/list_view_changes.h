// The period-change columns of a list-view field: per window of periods one column holding the change of
// the field from the window's first period to its last, as a percentage or a difference, the field's
// table joined once at each end. Caller's thread; window ends go through the query runner's shared
// connection.
#pragma once

#include "screening/list_view_build.h"

namespace qv::screening {

// The columns of `field`, whose processing code asks for a change, added to `build`. A failed window
// query ends the field with the columns already built.
void AddChangeColumns(ListViewBuild& build, const ListViewField& field);

}  // namespace qv::screening
