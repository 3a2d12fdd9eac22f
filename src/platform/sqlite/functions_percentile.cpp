// PERCENTILE_CONT and PERCENTILE_DISC as SQLite window functions: the values of the window kept in the
// order they came, put in their WITHIN GROUP order once when the window's value is first asked for, and
// again only after the window changed. Connection's thread only.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/function_support.h"
#include "platform/tsql/runtime_names.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

struct PercentileWindow {
    std::deque<sqlite3_value*> values;   // every value of the window, NULL ones too, in the order they came
    std::vector<sqlite3_value*> sorted;  // the values that are not NULL in the WITHIN GROUP order
    bool sorted_now = false;             // whether `sorted` holds the window as it is
    double percentile = 0;
    bool descending = false;
    bool ignore_accents = false;
    PercentileWindow() = default;
    PercentileWindow(const PercentileWindow&) = delete;
    PercentileWindow& operator=(const PercentileWindow&) = delete;
    ~PercentileWindow() {
        for (sqlite3_value* value : values) sqlite3_value_free(value);
    }
};

struct PercentileSlot {
    PercentileWindow* window;
};

PercentileWindow* WindowOf(sqlite3_context* context, int bytes) {
    auto* slot = static_cast<PercentileSlot*>(sqlite3_aggregate_context(context, bytes));
    return slot ? slot->window : nullptr;
}

// (percentile, value, order): order 1 for descending, plus 2 for texts compared ignoring accents.
void PercentileStep(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* slot = static_cast<PercentileSlot*>(sqlite3_aggregate_context(context, sizeof(PercentileSlot)));
    if (!slot) return sqlite3_result_error_nomem(context);
    try {
        if (!slot->window) {
            auto window = std::make_unique<PercentileWindow>();
            window->percentile = sqlite3_value_double(argv[0]);
            window->descending = (sqlite3_value_int(argv[2]) & 1) != 0;
            window->ignore_accents = (sqlite3_value_int(argv[2]) & 2) != 0;
            slot->window = window.release();
        }
        sqlite3_value* value = sqlite3_value_dup(argv[1]);
        if (!value) return sqlite3_result_error_nomem(context);
        slot->window->values.push_back(value);
        slot->window->sorted_now = false;
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

// Takes back the value that came first, as the window moves past it.
void PercentileInverse(sqlite3_context* context, int, sqlite3_value**) {
    PercentileWindow* window = WindowOf(context, 0);
    if (!window || window->values.empty()) return;
    sqlite3_value_free(window->values.front());
    window->values.pop_front();
    window->sorted_now = false;
}

// The window's values that are not NULL, in the WITHIN GROUP order (ties keep the order they came in).
const std::vector<sqlite3_value*>& Sorted(sqlite3_context* context, PercentileWindow& window) {
    if (window.sorted_now) return window.sorted;
    auto& connection = *static_cast<ConnectionContext*>(sqlite3_user_data(context));
    window.sorted.clear();
    for (sqlite3_value* value : window.values)
        if (sqlite3_value_type(value) != SQLITE_NULL) window.sorted.push_back(value);
    std::stable_sort(window.sorted.begin(), window.sorted.end(), [&](sqlite3_value* x, sqlite3_value* y) {
        const int c = CompareSortKeys(connection, x, y, window.ignore_accents);
        return window.descending ? c > 0 : c < 0;
    });
    window.sorted_now = true;
    return window.sorted;
}

double NumberOf(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_INTEGER) return static_cast<double>(sqlite3_value_int64(value));
    return ReadValue(value).AsDouble();
}

// The value at the percentile's place 1 + P × (N − 1) among the N sorted values, or the straight line between
// the two values around it.
void ContinuousValue(sqlite3_context* context, const PercentileWindow& window,
                     const std::vector<sqlite3_value*>& sorted) {
    const double place = window.percentile * static_cast<double>(sorted.size() - 1);
    const double below = std::floor(place), above = std::ceil(place);
    const double low = NumberOf(sorted[static_cast<std::size_t>(below)]);
    if (below == above) return sqlite3_result_double(context, low);
    const double high = NumberOf(sorted[static_cast<std::size_t>(above)]);
    sqlite3_result_double(context, (above - place) * low + (place - below) * high);
}

// The first of the N sorted values whose cumulative share (its place among them, counted from 1, over N; a
// value's equals share the last place of them) reaches the percentile.
void DiscreteValue(sqlite3_context* context, const PercentileWindow& window,
                   const std::vector<sqlite3_value*>& sorted) {
    const double count = static_cast<double>(sorted.size());
    std::size_t place = 0;
    while (place + 1 < sorted.size() && static_cast<double>(place + 1) / count < window.percentile) ++place;
    sqlite3_result_value(context, sorted[place]);
}

// The window's percentile as `Pick` takes it from the sorted values; NULL when no value is other than NULL.
template <void (*Pick)(sqlite3_context*, const PercentileWindow&, const std::vector<sqlite3_value*>&)>
void PercentileValue(sqlite3_context* context) {
    PercentileWindow* window = WindowOf(context, 0);
    if (!window) return sqlite3_result_null(context);
    try {
        const std::vector<sqlite3_value*>& sorted = Sorted(context, *window);
        if (sorted.empty()) return sqlite3_result_null(context);
        Pick(context, *window, sorted);
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

// Also runs when the statement stops after a step's error, so the kept values are always freed.
template <void (*Value)(sqlite3_context*)>
void PercentileFinal(sqlite3_context* context) {
    Value(context);
    auto* slot = static_cast<PercentileSlot*>(sqlite3_aggregate_context(context, 0));
    if (slot) delete std::exchange(slot->window, nullptr);
}

struct PercentileSpec {
    std::string_view name;
    void (*value)(sqlite3_context*);
    void (*final)(sqlite3_context*);
};

constexpr PercentileSpec kSpecs[] = {
    {names::kPercentileCont, PercentileValue<ContinuousValue>, PercentileFinal<PercentileValue<ContinuousValue>>},
    {names::kPercentileDisc, PercentileValue<DiscreteValue>, PercentileFinal<PercentileValue<DiscreteValue>>},
};

}  // namespace

void RegisterPercentileFunctions(sqlite3* db, ConnectionContext* context) {
    for (const PercentileSpec& spec : kSpecs) {
        const std::string name(spec.name);
        if (sqlite3_create_window_function(db, name.c_str(), 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, context,
                                           PercentileStep, spec.final, spec.value, PercentileInverse,
                                           nullptr) != SQLITE_OK)
            throw ado::ProviderError("Cannot register the window function " + name + ": " + sqlite3_errmsg(db));
    }
}

}  // namespace qv::sqlite
