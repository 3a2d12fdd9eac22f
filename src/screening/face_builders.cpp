// The installed face builders (see face_builders.h).
#include "screening/face_builders.h"

#include <utility>

namespace qv::screening {
namespace {

FaceBuilders& Builders() {
    static FaceBuilders builders;
    return builders;
}

}  // namespace

void SetFaceBuilders(FaceBuilders builders) {
    Builders() = std::move(builders);
}

const FaceBuilders& InstalledFaceBuilders() {
    return Builders();
}

}  // namespace qv::screening
