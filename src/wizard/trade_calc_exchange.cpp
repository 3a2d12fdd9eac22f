// This thread's trade-calculation exchange.
#include "wizard/trade_calc_exchange.h"

#include "platform/system/thread_state.h"

namespace qv::wizard {

TradeCalcExchange& TradeCalc() {
    return ThreadState<TradeCalcExchange>();
}

}  // namespace qv::wizard
