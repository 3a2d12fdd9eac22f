// The errors the window controls raise (invalid property values, indexes and keys), as
// qv::vb::Error with the controls' own descriptions. Any thread.
#pragma once

namespace qv::ui {

// 340 control array element missing, 380 invalid property value, 381 invalid property array index,
// 383 read-only text of a drop-down list, 30009/30010 invalid grid row/column, 35600 index out of
// bounds, 35601 element not found, 35602 key not unique, 35613 image list missing.
[[noreturn]] void RaiseControlError(int number);

}  // namespace qv::ui
