// The order in which a person reads the controls of one container, from their places: down a column
// before the next column where the container is laid out in columns, row by row and left to right where
// it is a stack of rows (a table of rows stays row by row). Pure function; any thread.
#pragma once

#include <cstddef>
#include <vector>

#include <QRect>

namespace qv::desktop {

// The indexes of `places` in reading order. Lines that no control straddles divide the places: where
// some band between two horizontal lines holds more than one row, the vertical lines divide first, into
// columns read left to right, each in the same way; otherwise the horizontal lines divide into bands read
// top to bottom. A row (places that one horizontal line crosses all) reads left to right; places that no
// line divides read row by row, left to right.
std::vector<std::size_t> ReadingOrder(const std::vector<QRect>& places);

}  // namespace qv::desktop
