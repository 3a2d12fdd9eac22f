// The face builders of the ranking, period and evaluation faces: a concept-weight row ("5") adds its score
// table to the weighted ranking; a concept-ranking ("6"), period-ranking ("7"), period-change ("E") or
// bull/bear ("I") row gives the codes that meet it. They read the content row as the screening service
// loaded it. The composition point installs them at start-up. Read-only after start-up, from any thread.
#pragma once

#include "screening/face_builders.h"

namespace qv::screening {

// `builders` with the builders of faces "5", "6", "7", "E" and "I" added, ready for SetFaceBuilders.
FaceBuilders FunRec_RankingFaceBuilders(FaceBuilders builders);

}  // namespace qv::screening
