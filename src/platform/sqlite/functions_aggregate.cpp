// The T-SQL aggregates SQLite lacks or counts differently: SUM and AVG of integers (AVG truncated)
// raising the overflow error of their type, SUM and AVG of exact values (decimal, money) kept exact,
// STDEV/STDEVP/VAR/VARP (NULL inputs skipped, no input gives NULL), all of them also over a window
// frame, the single value of a scalar sub-query, and STRING_AGG with its WITHIN GROUP order. Connection's
// thread only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/function_support.h"
#include "platform/sqlite/functions.h"
#include "platform/sqlite/utf8_text.h"
#include "platform/tsql/float_statistics.h"
#include "platform/tsql/runtime_names.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

// Running state of one group, kept in SQLite's aggregate memory (zero-filled on first use).
struct Accumulator {
    std::int64_t integer_sum;
    double real_sum;
    bool any_real;
    tsql::RunningSpread spread;  // the count of values, their mean and spread
};

Accumulator* State(sqlite3_context* context) {
    return static_cast<Accumulator*>(sqlite3_aggregate_context(context, sizeof(Accumulator)));
}

// The integer type a running sum must stay within.
struct SumLimit {
    std::int64_t low;
    std::int64_t high;
    const char* overflow;
};

constexpr SumLimit kIntSum{INT32_MIN, INT32_MAX, "Arithmetic overflow error converting expression to data type int."};
constexpr SumLimit kBigIntSum{INT64_MIN, INT64_MAX,
                              "Arithmetic overflow error converting expression to data type bigint."};

// A float, or a stored exact value, as a double, read where SQLite holds it; nothing for any other value.
std::optional<double> RealOrExact(sqlite3_value* value, int type) {
    if (type == SQLITE_FLOAT) return sqlite3_value_double(value);
    const std::optional<tsql::Decimal> exact = HeldExact(value);
    if (!exact) return std::nullopt;
    return tsql::ToDouble(*exact);
}

// Adds the argument; false (with the error set) when it is no number or the sum of integers leaves
// `limit`.
bool Accumulate(sqlite3_context* context, sqlite3_value* value, const char* function, const SumLimit& limit) {
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) return true;
    Accumulator* a = State(context);
    if (!a) {
        sqlite3_result_error_nomem(context);
        return false;
    }
    double x = 0;
    if (type == SQLITE_INTEGER) {
        const std::int64_t v = sqlite3_value_int64(value);
        if (__builtin_add_overflow(a->integer_sum, v, &a->integer_sum) || a->integer_sum < limit.low ||
            a->integer_sum > limit.high) {
            sqlite3_result_error(context, limit.overflow, -1);
            return false;
        }
        x = static_cast<double>(v);
    } else if (const std::optional<double> number = RealOrExact(value, type)) {
        x = *number;
        a->real_sum += x;
        a->any_real = true;
    } else {
        const std::string message = std::string("Operand data type nvarchar is invalid for ") + function + " operator.";
        sqlite3_result_error(context, message.c_str(), -1);
        return false;
    }
    a->spread.Add(x);
    return true;
}

// Takes back a value Accumulate added, as a window frame moves past it.
void Remove(sqlite3_context* context, sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    Accumulator* a = State(context);
    if (type == SQLITE_NULL || !a || a->spread.count == 0) return;
    double x = 0;
    if (type == SQLITE_INTEGER) {
        const std::int64_t v = sqlite3_value_int64(value);
        a->integer_sum -= v;
        x = static_cast<double>(v);
    } else {
        x = ReadValue(value).AsDouble();
        a->real_sum -= x;
    }
    a->spread.Remove(x);
}

void RemoveStep(sqlite3_context* context, int, sqlite3_value** argv) {
    Remove(context, argv[0]);
}

template <const SumLimit& Limit>
void AvgStep(sqlite3_context* context, int, sqlite3_value** argv) {
    Accumulate(context, argv[0], "avg", Limit);
}

template <const SumLimit& Limit>
void SumStep(sqlite3_context* context, int, sqlite3_value** argv) {
    Accumulate(context, argv[0], "sum", Limit);
}

void SumFinal(sqlite3_context* context) {
    Accumulator* a = static_cast<Accumulator*>(sqlite3_aggregate_context(context, 0));
    if (!a || a->spread.count == 0) return sqlite3_result_null(context);
    if (!a->any_real) return sqlite3_result_int64(context, a->integer_sum);
    sqlite3_result_double(context, a->real_sum + static_cast<double>(a->integer_sum));
}

void AvgFinal(sqlite3_context* context) {
    Accumulator* a = static_cast<Accumulator*>(sqlite3_aggregate_context(context, 0));
    if (!a || a->spread.count == 0) return sqlite3_result_null(context);
    if (!a->any_real) return sqlite3_result_int64(context, a->integer_sum / a->spread.count);
    const double total = a->real_sum + static_cast<double>(a->integer_sum);
    sqlite3_result_double(context, total / static_cast<double>(a->spread.count));
}

void SpreadStep(sqlite3_context* context, int, sqlite3_value** argv) {
    Accumulate(context, argv[0], "stdev", kBigIntSum);
}

template <bool Sample, bool Root>
void SpreadFinal(sqlite3_context* context) {
    Accumulator* a = static_cast<Accumulator*>(sqlite3_aggregate_context(context, 0));
    if (!a || !a->spread.HasVariance(Sample)) return sqlite3_result_null(context);
    const double variance = a->spread.Variance(Sample);
    sqlite3_result_double(context, Root ? std::sqrt(variance) : variance);
}

// Running state of an exact SUM or AVG (zero-filled on first use): the total in the argument's type.
// SQLite aligns this memory to 8 bytes only: the 128-bit total is kept as bytes and copied out.
struct ExactTotal {
    unsigned char units_bytes[sizeof(tsql::Int128)];
    std::int64_t count;
    bool typed;
    tsql::SqlType type;
    tsql::StoredDecimal header;  // the first bytes every stored value of `type` starts with
};

tsql::Int128 Units(const ExactTotal& total) {
    tsql::Int128 units = 0;
    std::memcpy(&units, total.units_bytes, sizeof units);
    return units;
}

// tsql_exact_sum(x, 'type') or, under DISTINCT, tsql_exact_sum(x) typed by its first value.
void ExactStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    auto* total = static_cast<ExactTotal*>(sqlite3_aggregate_context(context, sizeof(ExactTotal)));
    if (!total) return sqlite3_result_error_nomem(context);
    try {
        if (!total->typed) {
            const SqlValue first = ReadValue(argv[0]);
            const auto type = argc > 1                              ? ParseTypeText(TextOf(ReadValue(argv[1])))
                              : first.kind == SqlValue::Kind::Exact ? std::optional(first.exact.type)
                                                                    : std::nullopt;
            if (!type) throw ConversionError("Operand data type is invalid for the sum operator.");
            total->type = tsql::ExactTypeOf(*type);
            total->header = tsql::StoreDecimal(tsql::Decimal{0, total->type});
            total->typed = true;
        }
        tsql::Int128 units = 0;
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
        if (sqlite3_value_type(argv[0]) == SQLITE_BLOB && sqlite3_value_bytes(argv[0]) == tsql::kStoredDecimalSize &&
            std::equal(bytes, bytes + 4, total->header.begin())) {
            units = tsql::LoadDecimal(bytes, tsql::kStoredDecimalSize)->units;  // the common case: already typed
        } else {
            units = Convert(ReadValue(argv[0]), total->type, std::nullopt).exact.units;
        }
        tsql::Int128 sum = Units(*total);
        if (__builtin_add_overflow(sum, units, &sum) || !tsql::FitsPrecision(sum, tsql::kMaxDecimalPrecision))
            throw ConversionError("Arithmetic overflow error converting expression to data type numeric.");
        std::memcpy(total->units_bytes, &sum, sizeof sum);
        ++total->count;
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

// Takes back a value ExactStep added, as a window frame moves past it.
void ExactRemove(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    auto* total = static_cast<ExactTotal*>(sqlite3_aggregate_context(context, sizeof(ExactTotal)));
    if (!total || !total->typed) return;
    try {
        const tsql::Int128 units = Convert(ReadValue(argv[0]), total->type, std::nullopt).exact.units;
        const tsql::Int128 sum = Units(*total) - units;
        std::memcpy(total->units_bytes, &sum, sizeof sum);
        --total->count;
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

// The total as SUM's type: decimal(38,s), money stays money.
tsql::Decimal SumOf(const ExactTotal& total) {
    tsql::SqlType type = total.type;
    if (type.kind == tsql::TypeKind::Decimal) type.precision = tsql::kMaxDecimalPrecision;
    return tsql::ConvertExact(tsql::Decimal{Units(total), {tsql::TypeKind::Decimal, 0, 38, total.type.scale}}, type,
                              "expression");
}

void ExactSumFinal(sqlite3_context* context) {
    auto* total = static_cast<ExactTotal*>(sqlite3_aggregate_context(context, 0));
    if (!total || total->count == 0) return sqlite3_result_null(context);
    try {
        ResultValue(context, SqlValue::Exact(SumOf(*total)));
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

// AVG of decimal(p,s) is decimal(38, max(s,6)), of money money: the total divided by the count, cut.
void ExactAvgFinal(sqlite3_context* context) {
    auto* total = static_cast<ExactTotal*>(sqlite3_aggregate_context(context, 0));
    if (!total || total->count == 0) return sqlite3_result_null(context);
    try {
        const tsql::Decimal sum = SumOf(*total);
        // decimal(38,s) / decimal(19,0) is decimal(38, max(s,6)) by the division rule.
        const tsql::Decimal wide_sum{sum.units, {tsql::TypeKind::Decimal, 0, 38, sum.type.scale}};
        const tsql::Decimal count = tsql::ExactFromInteger(total->count, {tsql::TypeKind::Decimal, 0, 19, 0});
        const tsql::Decimal quotient = tsql::ExactArithmetic('/', wide_sum, count);
        ResultValue(context, SqlValue::Exact(sum.type.kind == tsql::TypeKind::Decimal
                                                 ? quotient
                                                 : tsql::ConvertExact(quotient, sum.type, "expression")));
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

// The row seen so far by tsql_single_value (zero-filled on first use).
struct SingleValue {
    sqlite3_value* value;
    bool seen;
};

void SingleValueStep(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* s = static_cast<SingleValue*>(sqlite3_aggregate_context(context, sizeof(SingleValue)));
    if (!s) return sqlite3_result_error_nomem(context);
    if (s->seen)
        return sqlite3_result_error(context,
                                    "Subquery returned more than 1 value. This is not permitted when the subquery "
                                    "follows =, !=, <, <= , >, >= or when the subquery is used as an expression.",
                                    -1);
    s->seen = true;
    s->value = sqlite3_value_dup(argv[0]);
    if (!s->value) sqlite3_result_error_nomem(context);
}

// Also runs when the statement stops after a step's error, so the kept value is always freed.
void SingleValueFinal(sqlite3_context* context) {
    auto* s = static_cast<SingleValue*>(sqlite3_aggregate_context(context, 0));
    if (!s || !s->value) return sqlite3_result_null(context);
    sqlite3_result_value(context, s->value);
    sqlite3_value_free(s->value);
    s->value = nullptr;
}

// STRING_AGG: the texts of a group with their sort keys, joined in the keys' order when the group ends.
struct GatheredTexts {
    struct Item {
        std::string text;
        std::vector<sqlite3_value*> keys;
    };
    std::vector<Item> items;
    std::string separator;
    std::int64_t limit = 0;  // characters, 0 for none
    std::vector<bool> descending;
    std::vector<bool> accents_ignored;  // by key: a text key compares under the accent-insensitive collation
    GatheredTexts() = default;
    GatheredTexts(const GatheredTexts&) = delete;
    GatheredTexts& operator=(const GatheredTexts&) = delete;
    ~GatheredTexts() {
        for (Item& item : items)
            for (sqlite3_value* key : item.keys) sqlite3_value_free(key);
    }
};

struct GatherSlot {
    GatheredTexts* gathered;
};

// tsql_string_agg(text, separator, limit, key1, order1, key2, order2, …): an order's bit 1 for descending, its
// bit 2 for a text key compared ignoring accents.
void StringAggStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* slot = static_cast<GatherSlot*>(sqlite3_aggregate_context(context, sizeof(GatherSlot)));
    if (!slot) return sqlite3_result_error_nomem(context);
    try {
        if (!slot->gathered) {
            auto gathered = std::make_unique<GatheredTexts>();
            gathered->separator = HeldText(argv[1]);
            gathered->limit = sqlite3_value_int64(argv[2]);
            for (int i = 4; i < argc; i += 2) {
                gathered->descending.push_back((sqlite3_value_int(argv[i]) & 1) != 0);
                gathered->accents_ignored.push_back((sqlite3_value_int(argv[i]) & 2) != 0);
            }
            slot->gathered = gathered.release();
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;  // no text and no separator
        GatheredTexts::Item item{std::string(HeldText(argv[0])), {}};
        slot->gathered->items.push_back(std::move(item));
        for (int i = 3; i < argc; i += 2) {
            sqlite3_value* key = sqlite3_value_dup(argv[i]);
            if (!key) return sqlite3_result_error_nomem(context);
            slot->gathered->items.back().keys.push_back(key);
        }
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

// Also runs when the statement stops after a step's error, so the gathered texts are always freed.
void StringAggFinal(sqlite3_context* context) {
    auto* slot = static_cast<GatherSlot*>(sqlite3_aggregate_context(context, 0));
    if (!slot || !slot->gathered) return sqlite3_result_null(context);
    std::unique_ptr<GatheredTexts> gathered(std::exchange(slot->gathered, nullptr));
    if (gathered->items.empty()) return sqlite3_result_null(context);
    try {
        auto& connection = *static_cast<ConnectionContext*>(sqlite3_user_data(context));
        const std::vector<bool>& descending = gathered->descending;
        std::stable_sort(gathered->items.begin(), gathered->items.end(), [&](const auto& x, const auto& y) {
            for (std::size_t k = 0; k < x.keys.size(); ++k) {
                const int c = CompareSortKeys(connection, x.keys[k], y.keys[k], gathered->accents_ignored[k]);
                if (c != 0) return descending[k] ? c > 0 : c < 0;
            }
            return false;
        });
        std::string joined;
        for (const auto& item : gathered->items) {
            if (&item != &gathered->items.front()) joined += gathered->separator;
            joined += item.text;
        }
        if (gathered->limit > 0 && CharCount(joined) > static_cast<std::size_t>(gathered->limit))
            return sqlite3_result_error(
                context,
                "STRING_AGG aggregation result exceeded the limit of 8000 bytes. Use LOB types to avoid result "
                "truncation.",
                -1);
        sqlite3_result_text(context, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

struct AggregateSpec {
    std::string_view name;
    void (*step)(sqlite3_context*, int, sqlite3_value**);
    void (*final)(sqlite3_context*);
    int args;
    void (*inverse)(sqlite3_context*, int, sqlite3_value**);  // also a window function (OVER) when set
};

constexpr AggregateSpec kSpecs[] = {
    {names::kAvg, AvgStep<kBigIntSum>, AvgFinal, 1, RemoveStep},
    {names::kAvgInt, AvgStep<kIntSum>, AvgFinal, 1, RemoveStep},
    {names::kSumInt, SumStep<kIntSum>, SumFinal, 1, RemoveStep},
    {names::kSumBigInt, SumStep<kBigIntSum>, SumFinal, 1, RemoveStep},
    {names::kExactSum, ExactStep, ExactSumFinal, 2, ExactRemove},
    {names::kExactAvg, ExactStep, ExactAvgFinal, 2, ExactRemove},
    {names::kExactSum, ExactStep, ExactSumFinal, 1, ExactRemove},
    {names::kExactAvg, ExactStep, ExactAvgFinal, 1, ExactRemove},
    {names::kStdev, SpreadStep, SpreadFinal<true, true>, 1, RemoveStep},
    {names::kStdevP, SpreadStep, SpreadFinal<false, true>, 1, RemoveStep},
    {names::kVar, SpreadStep, SpreadFinal<true, false>, 1, RemoveStep},
    {names::kVarP, SpreadStep, SpreadFinal<false, false>, 1, RemoveStep},
    {names::kSingleValue, SingleValueStep, SingleValueFinal, 1, nullptr},
    {names::kStringAgg, StringAggStep, StringAggFinal, -1, nullptr},
};

}  // namespace

int CompareSortKeys(ConnectionContext& connection, sqlite3_value* a, sqlite3_value* b, bool ignore_accents) {
    auto rank = [](int type) {
        return type == SQLITE_NULL                              ? 0
               : type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 1
               : type == SQLITE_TEXT                            ? 2
                                                                : 3;
    };
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (rank(ta) != rank(tb)) return rank(ta) - rank(tb);
    switch (rank(ta)) {
        case 0: return 0;
        case 1: {
            if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
                const std::int64_t x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
                return (x > y) - (x < y);
            }
            const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
            return (x > y) - (x < y);
        }
        case 2: return CollateTexts(connection, HeldText(a), HeldText(b), ignore_accents);
        default: {
            const int na = sqlite3_value_bytes(a), nb = sqlite3_value_bytes(b);
            const int c = std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), std::size_t(std::min(na, nb)));
            return c ? c : na - nb;
        }
    }
}

void RegisterAggregateFunctions(sqlite3* db, ConnectionContext* context) {
    for (const auto& spec : kSpecs) {
        const std::string name(spec.name);
        // The final functions only read the state, so they give a window frame's value as well.
        const int rc =
            spec.inverse
                ? sqlite3_create_window_function(db, name.c_str(), spec.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                 context, spec.step, spec.final, spec.final, spec.inverse, nullptr)
                : sqlite3_create_function_v2(db, name.c_str(), spec.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, context,
                                             nullptr, spec.step, spec.final, nullptr);
        if (rc != SQLITE_OK)
            throw ado::ProviderError("Cannot register the aggregate " + name + ": " + sqlite3_errmsg(db));
    }
}

}  // namespace qv::sqlite
