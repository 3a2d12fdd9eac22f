/*
 * Follows the condition rows of the holding ratio grids from the database through editing to the
 * saved lists and back. Opening the wizard fills both grids; clicks then star rows or open the
 * slider over a ratio cell. The slider's value reaches the cell only on the next grid click or tab
 * change, so that step has to come before the grid is collected. Collecting turns the starred rows
 * into lists that go into the backtest settings record, and loading such lists stars the matching
 * rows again.
 */
#include "wizard/holding_ratio_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "foundation/request_context.h"
#include "platform/ui/form.h"
#include "qvlink/errors.h"
#include "wizard/analysis_wizard.h"
#include "wizard/backtest_inputs.h"

namespace qv::wizard {
namespace {

// A wizard on the sample database whose market-level conditions are replaced by a known set: three the
// user may see (system, administrator's, this computer's) and three that the grid must leave out.
class HoldingRatioGrid : public conditions::testing::ConditionsDatabase {
protected:
    // The computer name, the analysis kind and the condition rows are all set here, before a test
    // opens the wizard and its grids are filled.
    void SetUp() override {
        foundation::Context().ComputerName = "PC'01";  // a quote in a name the query compares with
        conditions::WizardStart().WizardAnalysisKind = "B";
        // The sample data's own market-level conditions would add rows and break the exact row
        // counts and positions expected below.
        Run("delete from sysdisher where 哪一面='8'");
        AddCondition("0009", "8", 0, "\\系統的", "SYS", "大盤多頭");
        AddCondition("0010", "8", 0, "\\管理者", "\\管理者", "管理者的事件");
        // The quote is doubled because the name goes into an SQL literal as it stands; the stored
        // owner is PC'01, equal to the computer name set above.
        AddCondition("0011", "8", 0, "\\使用者", "PC''01", "我的事件");
        // This row and the next two each miss the grid for a single reason: another computer's
        // owner, a specified date, and an aspect other than 8.
        AddCondition("0012", "8", 0, "\\使用者", "OTHER", "別人的事件");
        AddCondition("0013", "8", 1, "\\系統的", "SYS", "有指定日期");
        AddCondition("0014", "7", 0, "\\系統的", "SYS", "別的面");
    }

    // A condition is spread over two tables that share its number, so both rows are needed. The
    // arguments are joined into the statement unescaped, and a caller has to double any quote in
    // them.
    void AddCondition(const std::string& id, const std::string& aspect, int dated, const std::string& scope,
                      const std::string& owner, const std::string& name) {
        Run("insert into sysdisher (條件編號, 哪一面, 參數一, 事件提示所選代號, 是否含有指定日期) values ('" + id +
            "', '" + aspect + "', 'B001', '*', " + std::to_string(dated) + ")");
        Run("insert into sysclece (條件編號, 條件名稱, 權限, 使用者名稱) values ('" + id + "', N'" + name + "', N'" +
            scope + "', N'" + owner + "')");
    }

    // A new decision on screen with holding ratios on; its first activation clears the changed mark.
    static Frm歷史報酬分析精靈& OpenWizard() {
        Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
        wizard.Show();
        // A new decision starts with holding ratios off, so this one click turns them on.
        wizard.Check設定持股比例().UserClick();
        return wizard;
    }

    // Finds a row by the condition number in column 4, starting below the header. The result is -1
    // when the number is not listed, so callers check for a row above 0.
    static int RowOf(const ui::FlexGrid& grid, const std::string& id) {
        for (int row = 1; row < grid.Rows(); ++row) {
            if (grid.TextMatrix(row, 4) == id) return row;
        }
        return -1;
    }
};

// Of the six conditions added, 0009 to 0011 pass, which with the header makes four rows. Both
// ratios start at 100 and no row is starred.
TEST_F(HoldingRatioGrid, BothGridsListTheVisibleMarketConditionsInNumberOrder) {
    Frm歷史報酬分析精靈& wizard = OpenWizard();
    for (HoldingRatioSide* side : {&wizard.Ratios().Long, &wizard.Ratios().Short}) {
        const ui::FlexGrid& grid = side->MSHGrid持股比例條件;
        ASSERT_EQ(grid.Rows(), 4);
        ASSERT_EQ(grid.Cols(), 8);
        const std::vector<std::string> headers = {
            "選取",     "事件名稱",         "符合時持股比例(%)",  "不符合時持股比例(%)",
            "條件編號", "事件提示所選代號", "事件提示所選代號表", "條件哪一面"};
        for (int c = 0; c < 8; ++c) EXPECT_EQ(grid.TextMatrix(0, c), headers[static_cast<std::size_t>(c)]);
        EXPECT_EQ(grid.ColWidth(0), 450);
        // A width of 0 hides the condition number, but its text stays readable and is how these
        // tests identify a row.
        EXPECT_EQ(grid.ColWidth(4), 0);
        EXPECT_EQ(grid.ColAlignment(2), 7);
        const std::vector<std::vector<std::string>> rows = {
            {"", "大盤多頭", "100", "100", "0009", "*", "B001", "8"},
            {"", "管理者的事件", "100", "100", "0010", "*", "B001", "8"},
            {"", "我的事件", "100", "100", "0011", "*", "B001", "8"}};
        for (int r = 1; r <= 3; ++r) {
            for (int c = 0; c < 8; ++c) {
                EXPECT_EQ(grid.TextMatrix(r, c), rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)])
                    << r << "," << c;
            }
            EXPECT_EQ(grid.RowHeight(r), 255);
        }
    }
}

TEST_F(HoldingRatioGrid, AStarredRowEditedWithTheSliderIsSavedAndRestoredOnAFreshWizard) {
    Frm歷史報酬分析精靈& wizard = OpenWizard();
    HoldingRatioPage& ratios = wizard.Ratios();
    ui::FlexGrid& grid = ratios.Long.MSHGrid持股比例條件;
    ui::Slider& slider = ratios.Long.cpvSlider比重計;
    const int row = RowOf(grid, "0009");
    ASSERT_GT(row, 0);
    EXPECT_FALSE(slider.Visible);  // the conditions layout hides it
    grid.UserClickCell(row, 0);
    EXPECT_EQ(grid.TextMatrix(row, 0), "★");
    grid.UserClickCell(row, 2);
    EXPECT_TRUE(slider.Visible);  // the editor opens over the met ratio with its value
    EXPECT_EQ(slider.Value(), 100);
    // Cell positions count from the grid's edge, so the grid's own Left and Top are added to put
    // the slider over the cell.
    EXPECT_EQ(slider.Left, grid.Left + grid.ColPos(2) + 15 + 10);
    EXPECT_EQ(slider.Top, grid.Top + grid.RowPos(row) + 15 + 10);
    EXPECT_EQ(slider.Width, 1800 - 15);
    EXPECT_EQ(slider.Height, 245);
    slider.SetValue(60);
    EXPECT_EQ(grid.TextMatrix(row, 2), "100");              // written by the next grid event or a change of tab
    EXPECT_EQ(ratios.Long.Label持股比例.Caption(), "100");  // the fixed ratio is not the editor's
    ratios.SSTab持股比例條件.SetTab(1);
    EXPECT_EQ(grid.TextMatrix(row, 2), "60");
    EXPECT_FALSE(slider.Visible);
    EXPECT_EQ(wizard.Public().SettingsChanged, -1);

    // The collector is given only the grid, so it sees 60 because the change of tab has already
    // written the slider's value into the cell. Only the starred row is returned.
    const HoldingRatioLists saved = HoldingRatioPage::Sub_CollectHoldingRatioGrid(grid);
    EXPECT_EQ(saved.ConditionIds, "0009");
    EXPECT_EQ(saved.MetRatios, "60");
    EXPECT_EQ(saved.UnmetRatios, "100");
    EXPECT_EQ(saved.Aspects, "8");
    // The record carries the same lists in its long-side fields. The short-side list is empty
    // because no row was starred on that grid.
    const backtest::BacktestSettingsRecord record = FunRec_ReadBacktestSettings(wizard, "D0009");
    EXPECT_TRUE(record.是否設定持股比例);
    EXPECT_EQ(record.設定持股比例方式, "1");
    EXPECT_EQ(record.作多取樣比例, "最高");
    EXPECT_EQ(record.作多持股比例條件編號, "0009");
    EXPECT_EQ(record.作多符合持股比例, "60");
    EXPECT_EQ(record.作多不符合持股比例, "100");
    EXPECT_EQ(record.作多持股比例條件哪一面, "8");
    EXPECT_EQ(record.作空持股比例條件編號, "");
    const HoldingRatioLists short_saved =
        HoldingRatioPage::Sub_CollectHoldingRatioGrid(ratios.Short.MSHGrid持股比例條件);
    EXPECT_EQ(short_saved.ConditionIds, "");
    // Unloading makes the next opening start from a fresh grid, as the missing star below shows.
    // The references taken above are not used past this point.
    wizard.Unload();

    Frm歷史報酬分析精靈& fresh = OpenWizard();
    HoldingRatioPage& restored = fresh.Ratios();
    ui::FlexGrid& fresh_grid = restored.Long.MSHGrid持股比例條件;
    EXPECT_EQ(fresh_grid.TextMatrix(row, 0), "");  // a fresh grid has no marks
    // The four lists run in parallel and are split at semicolons: 0009 takes 60 and 100, while
    // 0404 takes 10 and 20 but matches no row and is dropped. The final 1 turns on the preference
    // for met conditions.
    restored.Sub_LoadHoldingRatioGrid(restored.Long, "最低", {"0009;0404", "60;10", "100;20", "8;8"}, 1);
    EXPECT_EQ(fresh_grid.TextMatrix(row, 0), "★");
    EXPECT_EQ(fresh_grid.TextMatrix(row, 2), "60");
    EXPECT_EQ(fresh_grid.TextMatrix(row, 3), "100");
    for (int other = 1; other < fresh_grid.Rows(); ++other) {
        if (other != row) {
            EXPECT_EQ(fresh_grid.TextMatrix(other, 0), "") << other;  // 0404 is on no row
        }
    }
    EXPECT_EQ(restored.Long.RatioChoice, "最低");
    EXPECT_TRUE(restored.Long.PreferMet);
    const HoldingRatioLists again = HoldingRatioPage::Sub_CollectHoldingRatioGrid(fresh_grid);
    EXPECT_EQ(again.ConditionIds, "0009");
    EXPECT_EQ(again.MetRatios, "60");
}

// Column 0 toggles the star, and columns 2 and 3 open the slider. Each click first writes the open
// editor's value to the cell it belongs to: 30 goes to row 2, column 3, and then 45 to row 3,
// column 2.
TEST_F(HoldingRatioGrid, ClicksOnTheGridMarkOpenAndCommitTheEditorCellByCell) {
    Frm歷史報酬分析精靈& wizard = OpenWizard();
    HoldingRatioSide& side = wizard.Ratios().Long;
    ui::FlexGrid& grid = side.MSHGrid持股比例條件;
    ui::Slider& slider = side.cpvSlider比重計;
    grid.UserClickCell(1, 0);
    grid.UserClickCell(1, 0);
    EXPECT_EQ(grid.TextMatrix(1, 0), "");  // a second click removes the mark
    grid.UserClickCell(2, 3);
    slider.SetValue(30);
    grid.UserClickCell(3, 2);  // writes 30 into the first cell and opens the editor on the next
    EXPECT_EQ(grid.TextMatrix(2, 3), "30");
    EXPECT_TRUE(slider.Visible);
    EXPECT_EQ(slider.Value(), 100);
    slider.SetValue(45);
    grid.UserClickCell(0, 2);  // the header only commits and remembers
    EXPECT_EQ(grid.TextMatrix(3, 2), "45");
    EXPECT_EQ(grid.TextMatrix(0, 2), "符合時持股比例(%)");
    EXPECT_FALSE(slider.Visible);
    // The last clicked cell is remembered even when it is a header, which opens no editor.
    EXPECT_EQ(side.GridRow, 0);
    EXPECT_EQ(side.GridCol, 2);
    grid.UserClickCell(2, 1);  // the name column neither marks nor edits
    EXPECT_EQ(grid.TextMatrix(2, 0), "");
    EXPECT_FALSE(slider.Visible);
}

// A tie goes to the even neighbour, so 64.5 opens as 64 and 65.5 as 66. Opening a cell and moving
// on is enough to replace its text: row 2 ends as "64" although its slider was never moved.
TEST_F(HoldingRatioGrid, TheEditorTakesACellsRatioToTheNearestWholeNumberAndRefusesOneOutsideALong) {
    Frm歷史報酬分析精靈& wizard = OpenWizard();
    HoldingRatioSide& side = wizard.Ratios().Long;
    ui::FlexGrid& grid = side.MSHGrid持股比例條件;
    ui::Slider& slider = side.cpvSlider比重計;
    grid.SetTextMatrix(2, 2, "64.5");
    grid.UserClickCell(2, 2);
    EXPECT_EQ(slider.Value(), 64);  // half to even
    grid.SetTextMatrix(3, 2, "65.5");
    grid.UserClickCell(3, 2);
    EXPECT_EQ(grid.TextMatrix(2, 2), "64");
    EXPECT_EQ(slider.Value(), 66);
    // 3e9 is above 2147483647, the largest 32-bit long, so opening the editor raises error 6,
    // overflow, and does not clip the value.
    grid.SetTextMatrix(1, 3, "3e9");
    try {
        grid.UserClickCell(1, 3);
        ADD_FAILURE() << "the editor opened";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number, 6);
    }
}

}  // namespace
}  // namespace qv::wizard
