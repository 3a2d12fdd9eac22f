// The aggregate columns of a list-view field: per window of periods one column holding each code's sum,
// average, maximum, minimum or standard deviation of the field, each a grouped sub-query joined to the
// row source. Caller's thread; window counts go through the query runner's shared connection.
#pragma once

#include "screening/list_view_build.h"

namespace qv::screening {

// The columns of `field`, whose processing code asks for an aggregate, added to `build`. A failed count
// query ends the field with the columns already built.
void AddAggregateColumns(ListViewBuild& build, const ListViewField& field);

}  // namespace qv::screening
