// One condition of a list through the screening service (see screen_one_condition.h).
#include "screening/screen_one_condition.h"

namespace qv::screening {

std::string FunStr_ScreenOneCondition(std::int16_t position, ScreeningRequest& request) {
    if (request.Str_哪一面 == "8" || position == 0) request.Str_JoinWord.clear();
    return FunStr_篩選股票(request);
}

}  // namespace qv::screening
