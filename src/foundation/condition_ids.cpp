#include "foundation/condition_ids.h"

#include <cctype>
#include <random>

#include "foundation/query_runner.h"
#include "qvlink/errors.h"

namespace qv::foundation {
namespace {

char Symbol(int index) {
    return kConditionIdAlphabet[static_cast<std::size_t>(index % 30)];
}

// A random number from 0 to 99, the generator seeded from the clock and the machine's entropy.
int RandomPercent() {
    thread_local std::mt19937 engine{std::random_device{}()};
    const auto now = platform::CurrentClock().Now();
    engine.seed(engine() ^ static_cast<std::uint32_t>(now.millisecond * 1000 + now.second) ^
                platform::CurrentClock().TickCount());
    return std::uniform_int_distribution<int>(0, 99)(engine);
}

}  // namespace

std::string ConditionIdFor(const platform::LocalTime& now, int r) {
    return {Symbol(now.year + r), Symbol(now.month + r), Symbol(now.day),
            Symbol(now.hour),     Symbol(now.minute),    Symbol(now.second)};
}

std::string GFunStr_NewConditionId(std::string_view condition_table) {
    for (;;) {
        const std::string id = ConditionIdFor(platform::CurrentClock().Now(), RandomPercent());
        auto recordset = FunRs_Execute(
            "select top 1 * from " + std::string(condition_table) + " where 條件編號='" + id + "' ", "錯誤'518'：");
        if (!recordset) vb::Raise(91);
        const bool free = recordset->Eof();
        Sub_CloseRecordset(recordset);
        if (free) return id;
    }
}

bool IsConditionIdText(std::string_view id) {
    if (id.empty() || id.size() > 20) return false;
    for (char c : id) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace qv::foundation
