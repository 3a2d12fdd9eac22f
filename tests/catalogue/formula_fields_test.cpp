// Field names that follow renames and full-width spaces, the formula repair and the transactional
// deletion, on the sample database.
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/condition_sources.h"
#include "catalogue/field_name_resolution.h"
#include "catalogue/formula_repair.h"
#include "catalogue/well_known_views.h"
#include "catalogue_database.h"
#include "foundation/query_runner.h"
#include "platform/ui/prompter.h"

namespace qv::catalogue::testing {
namespace {

// Checks how old field names are turned into current ones, how a stored formula is repaired with
// them, and how a formula is deleted together with the rows that refer to it. Results are read
// back from the sample database, not only from return values. The prompter and the condition
// sources are shared state: the constructor installs a scripted prompter before it loads the
// catalogue, and the destructor resets both. Several tests point a view name at another table, or
// at none, to steer a single step.
class FormulaFields : public CatalogueDatabase {
protected:
    FormulaFields() {
        ui::SetPrompter(prompter_);
        LoadCatalogue();
    }
    // Runs after a failed test too, so neither the scripted prompter nor the answers set by
    // SavedQueryAnswers reach the next test.
    ~FormulaFields() override {
        ui::SetPrompter(nullptr);
        SetConditionSources({});
    }

    // Answers `columns` for every saved query, or nothing when the pass could not run.
    static void SavedQueryAnswers(std::optional<SavedQueryColumns> columns) {
        ConditionSources sources;
        // Holds its own copy of the answer, since the function outlives this call. The query key
        // is ignored, so each key gets the same answer.
        sources.saved_query_columns = [columns](const std::string&) { return columns; };
        SetConditionSources(sources);
    }

    // Gives the number as text, to be compared with "1" and not 1. The condition goes into the
    // statement as written, so quotes must already be correct.
    std::string Count(const std::string& table, const std::string& where) {
        return Value("select count(*) from " + table + " where " + where);
    }

    // Shared with the prompter setting, so a test can read the messages afterwards. Being a member
    // with an initializer, it exists before the constructor body installs it.
    std::shared_ptr<ui::ScriptedPrompter> prompter_ = std::make_shared<ui::ScriptedPrompter>();
};

// Text outside brackets is dropped. A "[" that is not closed yields no name, and a "]" before the
// first "[" is skipped.
TEST(BracketedNames, NamesBetweenBracketsJoinedWithCommas) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"[收盤價]*[成交量]", "收盤價,成交量"},
        {"([a] + 1) / [b c] ", "a,b c"},
        {"[a[b]c]", "a[b"},  // a second "[" before the closing one stays in the name
        {"[a", ""},
        {"x] [y]", "y"},
        {"[　母公司]", "　母公司"},
        {"[x ]", "x"},  // trailing blanks of the whole list go
    };
    for (const auto& [text, names] : cases) EXPECT_EQ(FunStr_BracketedNames(text), names) << text;
}

TEST_F(FormulaFields, NamesComeBackUnchangedWithoutAKeyOrAName) {
    Run("DROP TABLE sysa066");  // any query would now fail
    EXPECT_EQ(FunStr_ResolveFieldFormula("MC00", "成交張數", kFormulaContext), "成交張數");
    EXPECT_EQ(FunStr_ResolveFieldFormula("", "成交張數", ""), "成交張數");
    EXPECT_EQ(FunStr_ResolveFieldFormula("M002", "", kFormulaContext), "");
}

TEST_F(FormulaFields, TableFieldsResolveToTheirCurrentNames) {
    struct Case {
        const char* key;
        const char* name;
        // Chooses the columns to search: kFormulaContext looks at the columns of the table, an
        // empty context at its data fields only.
        const char* context;
        const char* current;
    };
    const Case cases[] = {
        {"M002", "收盤價", kFormulaContext, "收盤價"},
        {"M002", "成交張數", kFormulaContext, "成交量"},                                    // recorded rename
        {"M145", "ifrs營業毛利(百萬)", kFormulaContext, "ifrs營業毛利(百萬)"},              // another letter case
        {"M527", "母公司業主–稅後純益(千)", kFormulaContext, "　母公司業主–稅後純益(千)"},  // gained the space
        {"M527", "稅後淨利(千)", kFormulaContext, "稅後純益(千)"},
        {"M002", "沒有的欄", kFormulaContext, "沒有的欄"},
        {"M009", "營收(千)", "", "單月營收(千)"},       // a field list reads the data fields
        {"M009", "股票代號", "", "股票代號"},           // the code column is no data field and has no rename
        {"W999", "收盤價", kFormulaContext, "收盤價"},  // no such table: no columns
    };
    for (const Case& c : cases) EXPECT_EQ(FunStr_ResolveFieldFormula(c.key, c.name, c.context), c.current) << c.name;
    EXPECT_EQ(FunStr_ResolveFieldList("M002", "收盤價,成交張數", kFormulaContext), "收盤價,成交量");
    EXPECT_EQ(FunStr_ResolveFieldList("M002", "", kFormulaContext), "");
    // Ids and names are paired by position: M009 turns 營收(千) into 單月營收(千), A0 leaves the same name
    // alone, and M002 turns 成交張數 into 成交量.
    EXPECT_EQ(FunStr_ResolveFieldFormulaList("M009,A0,M002", "營收(千),營收(千),成交張數"),
              "單月營收(千),營收(千),成交量");
    // A field list longer than its ids leaves the rest unchanged.
    EXPECT_EQ(FunStr_ResolveFieldFormulaList("M009", "營收(千),營收(千)"), "單月營收(千),營收(千)");
}

TEST_F(FormulaFields, AColumnEndingInAFullWidthSpaceDoesNotHideARename) {
    // The table has 單月營收(千) but not 營收(千), so the old name can only be answered through its
    // rename. The last column name ends in a full-width space.
    Run("CREATE TABLE sysmian2 (股票代號 nvarchar(20), 年月 nvarchar(6), [單月營收(千)] float, [備註　] float)");
    Catalogue().TableDefinitions[*FindTableDefIndex("M009")].ViewName = "sysmian2";
    EXPECT_EQ(FunStr_ResolveFieldFormula("M009", "營收(千)", kFormulaContext), "單月營收(千)");
}

// The period in front of a name is set aside for the lookup and is there again in the answer:
// 202401營收(千) is looked up as 營收(千), found as 單月營收(千), and returned as 202401單月營收(千).
TEST_F(FormulaFields, SavedQueryNamesLoseTheQuerysDecorationsBeforeTheyAreLookedUp) {
    // Three texts with parts separated by "|": the source columns, the headings and the table ids.
    // The two columns and ids belong to the last two headings; the code and name headings in front
    // have no counterpart.
    SavedQueryAnswers(SavedQueryColumns{"[sysmian].[單月營收(千)]|[sysgfld].[　母公司業主–稅後純益(千)]",
                                        "股票代號|股票名稱|202401單月營收(千)|2023Q4　母公司業主–稅後純益(千)",
                                        "M009|M527"});
    EXPECT_EQ(FunStr_ResolveFieldFormula("17", "202401單月營收(千)", ""), "202401單月營收(千)");
    EXPECT_EQ(FunStr_ResolveFieldFormula("17", "202401營收(千)", ""), "202401單月營收(千)");
    EXPECT_EQ(FunStr_ResolveFieldFormula("17", "2023Q4母公司業主–稅後純益(千)", ""), "2023Q4　母公司業主–稅後純益(千)");
    EXPECT_EQ(FunStr_ResolveFieldFormula("17", "202401不明(千)", ""), "202401不明(千)");
    // Without a pass, a pass that could not run, or one that found no columns, the name stays.
    SetConditionSources({});
    EXPECT_EQ(FunStr_ResolveFieldFormula("A059", "概念股", ""), "概念股");
    SavedQueryAnswers(std::nullopt);
    EXPECT_EQ(FunStr_ResolveFieldFormula("17", "202401營收(千)", ""), "202401營收(千)");
    SavedQueryAnswers(SavedQueryColumns{});
    EXPECT_EQ(FunStr_ResolveFieldFormula("17", "202401營收(千)", ""), "202401營收(千)");
}

// The names are collected from the brackets of the formula, and a rename found there is applied to
// both texts, so 成交張數 becomes 成交量 in the condition as well.
TEST_F(FormulaFields, RenamingAFormulaRewritesItsNamesInTheFormulaAndTheCondition) {
    EXPECT_EQ(FunAry_RenameFormulaFields("M002", "[成交張數]*[收盤價]", "[成交張數]>0"),
              (std::array<std::string, 2>{"[成交量]*[收盤價]", "[成交量]>0"}));
    // A name in the condition alone is not resolved here.
    EXPECT_EQ(FunAry_RenameFormulaFields("M002", "[收盤價]", "[成交張數]>0"),
              (std::array<std::string, 2>{"[收盤價]", "[成交張數]>0"}));
    EXPECT_EQ(FunAry_RenameFormulaFields("M002", "1+1", "x"), (std::array<std::string, 2>{"1+1", "x"}));
}

TEST_F(FormulaFields, RecordedRenamesLoadInOrder) {
    // The entry put in beforehand shows what happens to the list: a successful load replaces it, a
    // load that finds nothing leaves it as it was.
    std::vector<RenamedField> pairs{{"keep", "me"}};
    EXPECT_TRUE(FunBool_LoadRenamedFields("M002", pairs));
    EXPECT_EQ(pairs, (std::vector<RenamedField>{{"[成交張數]", "[成交量]"}}));
    pairs = {{"keep", "me"}};
    EXPECT_FALSE(FunBool_LoadRenamedFields("M061", pairs));
    EXPECT_EQ(pairs, (std::vector<RenamedField>{{"keep", "me"}}));
    // Read as SQL, the quotes would make the condition true for every row and some rename would be
    // found. The false answer shows that the id is compared as one text.
    EXPECT_FALSE(FunBool_LoadRenamedFields("x' or '1'='1", pairs));
}

// Unlike the plain renaming above, the repair also follows a name that stands in the condition
// alone. The quotes around x must be doubled in the statement that writes the row, and the value
// read back has them single again.
TEST_F(FormulaFields, RepairWritesBackQuotedTextsAndKeepsTheFormula) {
    std::string formula = "[收盤價]";
    std::string condition = "[成交張數]>0 and 股票名稱<>'x'";
    EXPECT_TRUE(FunBool_RepairFormula("M002", formula, condition, "S00454", "有量收盤"));
    EXPECT_EQ(condition, "[成交量]>0 and 股票名稱<>'x'");
    EXPECT_EQ(Value("select Where條件 from sysforma where 公式編號='S00454'"), "[成交量]>0 and 股票名稱<>'x'");
    EXPECT_TRUE(prompter_->Messages().empty());
}

TEST_F(FormulaFields, AnUnreadableTableDropsTheFormulaForNowAndChangesNothing) {
    std::string formula = "[沒有的欄]";
    std::string condition;
    // With no readable columns it cannot be decided whether 沒有的欄 is gone for good, so the answer
    // is false, but the row stays and the user is not asked.
    Catalogue().TableDefinitions[*FindTableDefIndex("M002")].ViewName = "沒有的表";
    EXPECT_FALSE(FunBool_RepairFormula("M002", formula, condition, "S00457", "參考價差"));
    EXPECT_EQ(Count("sysforma", "公式編號='S00457'"), "1");
    EXPECT_TRUE(prompter_->Messages().empty());
}

TEST_F(FormulaFields, TheUsersOwnFormulaIsDeletedWithEveryRowThatRefersToIt) {
    EXPECT_TRUE(FunBool_DeleteFormula("S00457"));
    EXPECT_EQ(Count("sysforma", "公式編號='S00457'"), "0");
    EXPECT_EQ(Count("sysclece", "條件編號='S00457'"), "0");
    EXPECT_EQ(Count("sysdisher", "條件編號='S00457'"), "0");
    // In a LIKE pattern "[" opens a character set, so "[[]" is needed to match a real bracket. The
    // pattern finds the number in its bracketed form [S00457].
    EXPECT_EQ(Count("sysa043", "欄位編號 like '%[[]S00457]%'"), "0");
    // The other formulas and their references stay.
    EXPECT_EQ(Count("sysa043", "欄位編號 like '%[[]S00458]%'"), "2");
    EXPECT_EQ(Count("sysforma", "公式編號='S00458'"), "1");
}

TEST_F(FormulaFields, FormulasOfOtherOwnersAreNeverDeleted) {
    // The first four numbers exist and must still be counted below; the last one matches no
    // formula and is answered false as well.
    for (const char* number : {"S00401", "S00455", "S00456", "S00459", "沒有的公式"}) {
        EXPECT_FALSE(FunBool_DeleteFormula(number)) << number;
    }
    EXPECT_EQ(Count("sysforma", "公式編號 in ('S00401','S00455','S00456','S00459')"), "4");
    EXPECT_EQ(Count("sysa043", "欄位編號 like '%[[]S00459]%'"), "2");
    // A quote in the number cannot widen the statement.
    EXPECT_FALSE(FunBool_DeleteFormula("S00457' or 1=1 --"));
    EXPECT_EQ(Count("sysforma", "1=1"), Count("sysforma", "公式編號 is not null"));
    EXPECT_EQ(Count("sysforma", "公式編號='S00457'"), "1");
}

TEST_F(FormulaFields, AFailedDeletionRollsEverythingBack) {
    Views().View_A036 = "沒有的表";  // the last statement of the batch fails
    EXPECT_FALSE(FunBool_DeleteFormula("S00457"));
    // The deletions before the failing statement are undone too, so the formula, its condition row
    // and both field rows are back.
    EXPECT_EQ(Count("sysforma", "公式編號='S00457'"), "1");
    EXPECT_EQ(Count("sysclece", "條件編號='S00457'"), "1");
    EXPECT_EQ(Count("sysa043", "欄位編號 like '%[[]S00457]%'"), "2");
    // Without a connection nothing is tried.
    Views().View_A036 = "sysdisher";
    // Holds a second reference, so resetting the runner's pointer does not end the connection. It
    // has to be put back before the final count, which needs it.
    ado::ConnectionPtr kept = foundation::QueryRunner().Conn;
    foundation::QueryRunner().Conn.reset();
    EXPECT_FALSE(FunBool_DeleteFormula("S00457"));
    foundation::QueryRunner().Conn = kept;
    EXPECT_EQ(Count("sysforma", "公式編號='S00457'"), "1");
}

}  // namespace
}  // namespace qv::catalogue::testing
