// The views of each family of control kinds (control_view.h). Each maker answers for the kinds of its
// family and gives null for any other control. Qt's GUI thread.
#pragma once

#include <memory>

#include "desktop/control_view.h"

namespace qv::desktop {

// Labels, text boxes, check boxes, option and command buttons, frames, pictures, progress bars,
// sliders, date pickers, tab strips, animations.
std::unique_ptr<ControlView> MakeSimpleView(ui::Control& control, QWidget* parent);
// Combo boxes, list boxes, list views, tree views.
std::unique_ptr<ControlView> MakeListView(ui::Control& control, QWidget* parent);
// The flex grid.
std::unique_ptr<ControlView> MakeGridView(ui::Control& control, QWidget* parent);

}  // namespace qv::desktop
