// Dates and times written as zero-padded decimal digits into a caller's buffer, as fmt writes integers
// under "{:0N}": the texts that logs and the engine write on every line and every stored time; and such
// digits read back. Pure; safe on any thread.
#pragma once

#include <string_view>

namespace qv::vb {

// The number the ASCII digits `digits` write (the caller knows they are digits, few enough for an int).
inline int DigitsValue(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Room for a part (a sign and ten digits) times seven and six separators: any date and time written here.
inline constexpr int kDateTimeTextRoom = 7 * 11 + 6;

// Writes `value` in decimal with at least `width` characters, zeros after the sign, from `at` on; returns
// the end.
inline char* PutZeroPadded(char* at, int value, int width) {
    // The usual part, which fits its width of at most four digits, is written from its last digit back.
    constexpr int kWidthLimits[] = {1, 10, 100, 1000, 10000};
    if (width >= 1 && width <= 4 && value >= 0 && value < kWidthLimits[width]) {
        for (int digit = width - 1; digit >= 0; --digit) {
            at[digit] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        return at + width;
    }
    unsigned magnitude = static_cast<unsigned>(value);
    if (value < 0) {
        *at++ = '-';
        magnitude = 0U - magnitude;
        --width;
    }
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    for (int zeros = width - count; zeros > 0; --zeros) *at++ = '0';
    while (count > 0) *at++ = digits[--count];
    return at;
}

// Writes "yyyy-mm-dd" from `at` on; returns the end.
inline char* PutDayText(char* at, int year, int month, int day) {
    at = PutZeroPadded(at, year, 4);
    *at++ = '-';
    at = PutZeroPadded(at, month, 2);
    *at++ = '-';
    return PutZeroPadded(at, day, 2);
}

// Writes "yyyy-mm-dd hh:mm:ss" from `at` on; returns the end.
inline char* PutDayAndTimeText(char* at, int year, int month, int day, int hour, int minute, int second) {
    at = PutDayText(at, year, month, day);
    *at++ = ' ';
    at = PutZeroPadded(at, hour, 2);
    *at++ = ':';
    at = PutZeroPadded(at, minute, 2);
    *at++ = ':';
    return PutZeroPadded(at, second, 2);
}

}  // namespace qv::vb
