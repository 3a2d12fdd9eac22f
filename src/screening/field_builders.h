// The face builders this module offers the screening service: the statement of a field-condition row
// (faces "1"-"4", "8", "F") and the screening of inline variable items (face "T"). The composition point
// installs them at start-up. Read-only after start-up, from any thread.
#pragma once

#include "screening/face_builders.h"
#include "screening/field_condition.h"

namespace qv::screening {

// The builder arguments of a content row screened by `request`.
FieldConditionArgs FunRec_FieldConditionArgs(const ScreeningRequest& request, const FieldConditionRow& row);

// The field-condition and variable-item builders, ready for SetFaceBuilders.
FaceBuilders FunRec_FieldFaceBuilders();

}  // namespace qv::screening
