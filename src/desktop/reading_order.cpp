// Reading order of places: columns, bands and rows found by the lines that no place straddles.
#include "desktop/reading_order.h"

#include <algorithm>
#include <climits>

namespace qv::desktop {
namespace {

using Group = std::vector<std::size_t>;

// Splits `group` at the lines across it that no place straddles: horizontal lines into bands (top to
// bottom) when `bands`, vertical lines into columns (left to right) otherwise.
std::vector<Group> Split(const std::vector<QRect>& places, Group group, bool bands) {
    const auto start = [&](std::size_t i) { return bands ? places[i].top() : places[i].left(); };
    const auto end = [&](std::size_t i) { return bands ? places[i].bottom() : places[i].right(); };
    std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) { return start(a) < start(b); });
    std::vector<Group> parts;
    int reach = INT_MIN;
    for (std::size_t i : group) {
        if (parts.empty() || start(i) > reach) parts.emplace_back();
        parts.back().push_back(i);
        reach = std::max(reach, end(i));
    }
    return parts;
}

// Whether one horizontal line crosses every place of `group`.
bool OneRow(const std::vector<QRect>& places, const Group& group) {
    int lowest_top = INT_MIN, highest_bottom = INT_MAX;
    for (std::size_t i : group) {
        lowest_top = std::max(lowest_top, places[i].top());
        highest_bottom = std::min(highest_bottom, places[i].bottom());
    }
    return lowest_top <= highest_bottom;
}

void Read(const std::vector<QRect>& places, Group group, Group& order) {
    if (group.size() > 1 && !OneRow(places, group)) {
        const std::vector<Group> bands = Split(places, group, true);
        const bool rows_only =
            std::all_of(bands.begin(), bands.end(), [&](const Group& band) { return OneRow(places, band); });
        const std::vector<Group> parts = rows_only ? bands : Split(places, group, false);
        const std::vector<Group>& read = parts.size() > 1 ? parts : bands;
        if (read.size() > 1) {
            for (const Group& part : read) Read(places, part, order);
            return;
        }
    }
    // A row, or places that no line divides: row by row, left to right.
    std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
        const QRect &at = places[a], &other = places[b];
        if (OneRow(places, {a, b})) return at.left() < other.left();
        return at.top() != other.top() ? at.top() < other.top() : at.left() < other.left();
    });
    order.insert(order.end(), group.begin(), group.end());
}

}  // namespace

std::vector<std::size_t> ReadingOrder(const std::vector<QRect>& places) {
    Group all(places.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    Group order;
    Read(places, std::move(all), order);
    return order;
}

}  // namespace qv::desktop
