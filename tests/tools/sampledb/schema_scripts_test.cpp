#include "sampledb/schema_scripts.h"

#include <gtest/gtest.h>

#include "sampledb/quarterly_columns.h"

namespace qv::sampledb {
namespace {

TEST(SchemaScripts, SplitsBatchesOnGoLinesOnly) {
    struct Case {
        const char* script;
        std::vector<std::string> batches;
    };
    const Case cases[] = {
        {"CREATE TABLE a (x int)\nGO\nCREATE VIEW v AS SELECT * FROM a\nGO\n",
         {"CREATE TABLE a (x int)", "CREATE VIEW v AS SELECT * FROM a"}},
        {"select 1\n  go  \nselect 2", {"select 1", "select 2"}},
        {"-- only a comment\nGO\nselect 1\n", {"select 1"}},
        {"select 'GO'\nselect N'GOOD'\nGO", {"select 'GO'\nselect N'GOOD'"}},
        {"\n\nGO\n\nGO\n", {}},
        {"select 1 -- GO\nGO", {"select 1 -- GO"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitBatches(c.script), c.batches) << c.script;
}

TEST(SchemaScripts, EveryScriptIsEmbeddedInFileOrderAndIndexesComeAfterTheLoad) {
    const auto& all = EmbeddedSchemaScripts();
    ASSERT_GE(all.size(), 7u);
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].name, all[i].name);
    ASSERT_EQ(IndexScripts().size(), 1u);
    EXPECT_EQ(IndexScripts()[0].name, "90_indexes.sql");
    EXPECT_EQ(ObjectScripts().size() + 1, all.size());
    for (const auto& script : all) EXPECT_FALSE(SplitBatches(script.text).empty()) << script.name;
}

TEST(QuarterlyColumns, KeepTheBuildersSpacesAndDashesCharacterForCharacter) {
    EXPECT_EQ(ClassicStatementColumns().size(), 37u);
    EXPECT_EQ(IfrsStatementColumns().size(), 45u);
    EXPECT_EQ(ClassicQuarterlyReportColumns().size(), 53u);
    EXPECT_EQ(IfrsQuarterlyReportColumns().size(), 65u);
    const auto& classic = ClassicStatementColumns();
    const auto& ifrs = IfrsStatementColumns();
    auto has = [](const auto& list, std::string_view name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    // U+3000 in front, an ASCII blank in front, an en dash inside, and a name with neither.
    EXPECT_TRUE(has(classic, "\u3000長期投資合計(千)"));
    EXPECT_TRUE(has(classic, "\u3000不動產、廠房及設備(千)"));
    EXPECT_TRUE(has(classic, "\u3000長期借款(千)"));
    EXPECT_TRUE(has(classic, " 存貨(千)"));
    EXPECT_TRUE(has(ifrs, "\u3000普通股股本(千)"));
    EXPECT_TRUE(has(ifrs, "\u3000母公司業主\u2013稅後純益(千)"));
    EXPECT_TRUE(has(ifrs, "\u3000母公司業主\u2013綜合損益累計(千)"));
    EXPECT_TRUE(has(ifrs, "母公司業主權益(千)"));
    EXPECT_FALSE(has(ifrs, "\u3000母公司業主權益(千)"));
    // The statement table holds every name of both lists once.
    const auto all = StatementColumns();
    for (auto name : classic) EXPECT_EQ(std::count(all.begin(), all.end(), name), 1);
    for (auto name : ifrs) EXPECT_EQ(std::count(all.begin(), all.end(), name), 1);
}

}  // namespace
}  // namespace qv::sampledb
