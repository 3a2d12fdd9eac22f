#include "platform/xlsx/typed_entry.h"

#include <gtest/gtest.h>

namespace qv::xlsx {
namespace {

using Kind = CellValue::Kind;

TEST(TypedEntry, ReadsNumbersPercentagesAndDatesAsTypedInput) {
    struct Case {
        const char* text;
        Kind kind;
        double number;
        const char* format;
    };
    const Case cases[] = {
        {"12.5", Kind::kNumber, 12.5, ""},
        {"-3", Kind::kNumber, -3, ""},
        {"+5", Kind::kNumber, 5, ""},
        {".5", Kind::kNumber, 0.5, ""},
        {"1E5", Kind::kNumber, 100000, ""},
        {" 12 ", Kind::kNumber, 12, ""},
        {"0050", Kind::kNumber, 50, ""},
        {"12%", Kind::kNumber, 0.12, "0%"},
        {"-2.5%", Kind::kNumber, -0.025, "0.00%"},
        // 2024-01-03 is day 45294 counted from 1899-12-30.
        {"2024/01/03", Kind::kNumber, 45294, "yyyy/m/d"},
        {"2024-1-3", Kind::kNumber, 45294, "yyyy/m/d"},
    };
    for (const auto& c : cases) {
        const TypedEntry entry = ReadTypedEntry(c.text);
        EXPECT_EQ(entry.value.kind, c.kind) << c.text;
        EXPECT_DOUBLE_EQ(entry.value.number, c.number) << c.text;
        EXPECT_EQ(entry.implied_format, c.format) << c.text;
    }
}

TEST(TypedEntry, KeepsEverythingElseAsText) {
    for (const char* text :
         {"abc", "2330,2303", "1.2.3", "2024/02/30", "2024/13/01", "12%%", "E5", "-", "台積電", "1e", "5-"}) {
        const TypedEntry entry = ReadTypedEntry(text);
        EXPECT_EQ(entry.value.kind, Kind::kText) << text;
        EXPECT_EQ(entry.value.text, text);
        EXPECT_EQ(entry.implied_format, "");
    }
    EXPECT_EQ(ReadTypedEntry("").value.kind, Kind::kEmpty);
}

}  // namespace
}  // namespace qv::xlsx
