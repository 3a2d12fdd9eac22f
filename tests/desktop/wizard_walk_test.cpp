// A person walks the drawn analysis wizard with the mouse and the keyboard on the sample database: a
// new decision from nothing (fee, holding cap, buy and sell conditions through the condition chooser,
// period), computed under the drawn progress window, saved under a typed name under the wait window,
// its workbook exported to a typed file, closed, then opened again on the saved decision with every
// setting restored. Cancel, clicked in the progress window while the back-test runs, stops it; in remote
// mode the new decision is saved and queued for the server instead. Every page and the trade-calculation
// dialog stand where the model places their controls, and the holding-ratio tabs show one side at a
// time. Each page and dialog is saved as a picture under the build folder.
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeWidget>

#include <filesystem>

#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "desktop/date_field.h"
#include "drawn_forms.h"
#include "foundation/request_context.h"
#include "platform/ui/message_loop.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "support/xlsx_readback.h"
#include "windows/backtest_progress_window.h"
#include "wizard/analysis_wizard.h"
#include "wizard/condition_chooser.h"
#include "wizard/condition_tree.h"
#include "wizard/trade_calc_dialog.h"
#include "wizard/wizard_globals.h"
#include "wizard/wizard_open.h"

namespace qv::desktop::testing {
namespace {

using wizard::Frm歷史報酬分析精靈;
using wizard::Frm決策分析選條件;
using Progress = windows::Frm進度顯示表單;

class WizardWalk : public conditions::testing::ConditionsDatabase {
protected:
    WizardWalk() {
        screening::SetFaceBuilders(screening::FunRec_FieldFaceBuilders());
        conditions::WizardStart().WizardAnalysisKind = "B";
        wizard::Opening().AppTitle = "QVDATA";
        // The screening tells, with an OK box, of each custom field of the sample that it drops as broken
        // while the back-test runs; the person reads it and clicks OK.
        QObject::connect(&acknowledge_, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->text().startsWith(QString("自訂欄位")))
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        acknowledge_.start(10);
    }
    ~WizardWalk() override {
        if (ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists()) Frm歷史報酬分析精靈::Default().Unload();
        screening::SetFaceBuilders({});
    }

    static Frm歷史報酬分析精靈& Wizard() { return Frm歷史報酬分析精靈::Default(); }
    template <class F>
    static bool Showing() {
        return ui::DefaultInstance<F>::Exists() && F::Default().Visible();
    }

    // Replaces the text of a drawn box by typing: select all, then the keys.
    void Type(const ui::Form& form, const std::string& name, const QString& keys) {
        screen_.Get().Sync();
        auto* box = screen_.Drawn<QLineEdit>(form, name);
        ASSERT_NE(box, nullptr) << name;
        ASSERT_TRUE(box->isEnabled()) << name;
        ASSERT_TRUE(InSight(*box)) << name << " is not where a person sees it";
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, keys);
    }
    // Sets a drawn date field with the arrow keys, part by part (the caret in the year, the month, then
    // the day), as a person would.
    void PickDate(const ui::Form& form, const std::string& name, QDate target) {
        screen_.Get().Sync();
        auto* field = screen_.Drawn<DateField>(form, name);
        ASSERT_NE(field, nullptr) << name;
        field->Editor()->setFocus();
        const auto step = [field](int caret, int difference) {
            field->Editor()->setCursorPosition(caret);
            for (int i = 0; i < std::abs(difference); ++i)
                QTest::keyClick(field->Editor(), difference > 0 ? Qt::Key_Up : Qt::Key_Down);
        };
        step(2, target.year() - field->Date().year());
        step(6, target.month() - field->Date().month());
        step(9, target.day() - field->Date().day());
        ASSERT_EQ(field->Date(), target) << name;
    }
    // Picks a condition in the drawn chooser once it opens: condition `id` of the tree added with AND>,
    // or, for an empty id, the choice of not meeting the buy condition; then OK. The chooser is saved as
    // picture `picture` unless it is empty.
    void ChooseWhenAsked(const std::string& id, const std::string& picture) {
        WhenReady(
            [this] { return Showing<Frm決策分析選條件>() && screen_.Get().WindowOf(Frm決策分析選條件::Default()); },
            [this, id, picture] {
                Frm決策分析選條件& chooser = Frm決策分析選條件::Default();
                screen_.Get().Sync();
                if (id.empty()) {
                    screen_.Click(chooser, "CheckNOT");
                } else {
                    // The single conditions are the source's second entry.
                    auto* source = screen_.Drawn<QComboBox>(chooser, "Cob來源");
                    source->setFocus();
                    QTest::keyClick(source, Qt::Key_Down);
                    screen_.Get().Sync();
                    auto* tree = screen_.Drawn<QTreeWidget>(chooser, "TreeView可選擇的條件");
                    tree->expandAll();
                    QTreeWidgetItem* node = nullptr;
                    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                        if ((*it)->data(0, Qt::UserRole).toString().endsWith(QString::fromStdString(id))) node = *it;
                    }
                    if (!node) {
                        ADD_FAILURE() << "the chooser offers no condition " << id;
                        screen_.Click(chooser, "Cmd離開");
                        return;
                    }
                    tree->scrollToItem(node);
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
                    screen_.Click(chooser, "Cmd_AND");
                    // The row names the category the condition was picked from.
                    EXPECT_EQ(chooser.Txt規則說明().Text().rfind("([{", 0), 0u) << chooser.Txt規則說明().Text();
                    EXPECT_EQ(chooser.Txt規則說明().Text().find("{}"), std::string::npos)
                        << chooser.Txt規則說明().Text();
                }
                EXPECT_EQ(Misplaced(screen_.Get(), chooser), std::vector<std::string>{}) << picture;
                EXPECT_EQ(Crowded(screen_.Get(), chooser), std::vector<std::string>{}) << picture;
                if (!picture.empty()) screen_.Shoot(chooser, picture);
                screen_.Click(chooser, "Cmd確定");
            });
    }
    // Gives group 0 of a side (suffix "" the long side, "_作空" the short one) condition S00103 to enter
    // and, to leave, the choice of no longer meeting it, through the chooser. Its pictures are named
    // after `pictures` unless that is empty.
    void ChooseEntryAndExit(const ui::Form& wizard, const std::string& suffix, const std::string& pictures) {
        ChooseWhenAsked("S00103", pictures.empty() ? "" : pictures + "-condition-chooser");
        screen_.Click(wizard, "Cmd買進條件設定" + suffix + "(0)");
        ChooseWhenAsked("", pictures.empty() ? "" : pictures + "-condition-chooser-not");
        screen_.Click(wizard, "Cmd賣出條件設定" + suffix + "(0)");
    }
    // Walks a new decision to the period page: page 0's fee, the long side's buy and sell conditions,
    // then the period and the long holding cap. With `pictures`, each page and dialog is saved as a
    // picture whose name starts with it.
    void MakeDecisionToThePeriodPage(const std::string& pictures = {}) {
        const auto shoot = [this, &pictures](const ui::Form& form, const std::string& name) {
            if (!pictures.empty()) screen_.Shoot(form, pictures + "-" + name);
        };
        Frm歷史報酬分析精靈& wizard = Wizard();
        wizard.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.Get().WindowOf(wizard)));
        shoot(wizard, "page0-home");
        if (!screen_.Drawn<QCheckBox>(wizard, "Check計算週轉一次交易成本")->isChecked())
            screen_.Click(wizard, "Check計算週轉一次交易成本");
        Type(wizard, "Txt交易手續費", "0.2");
        screen_.Click(wizard, "Cmd下一步");
        ASSERT_EQ(wizard.Variables().CurrentPage, 2);
        ChooseEntryAndExit(wizard, "", pictures);
        shoot(wizard, "page2-long-groups");
        screen_.Click(wizard, "Cmd下一步");
        ASSERT_EQ(wizard.Variables().CurrentPage, 4);
        PickDate(wizard, "DTPicker期間起", QDate(2024, 6, 3));
        PickDate(wizard, "DTPicker期間迄", QDate(2024, 6, 28));
        // The holding caps are advanced settings: the person widens the page to reach them.
        screen_.Click(wizard, "Cmd回測過程進階設定");
        screen_.Get().Sync();
        if (!screen_.Drawn<QCheckBox>(wizard, "Check限制持股上限(0)")->isChecked())
            screen_.Click(wizard, "Check限制持股上限(0)");
        Type(wizard, "Txt限制持股上限檔數(0)", "5");
        shoot(wizard, "page4-period");
    }

    TestFrontEnd screen_;
    QTimer acknowledge_;
};

// What the person set, as the wizard holds it.
struct Settings {
    std::string costs, fee, cap, buy, sell;
    double start = 0, end = 0;
    bool operator==(const Settings&) const = default;
};

Settings SettingsOf(Frm歷史報酬分析精靈& wizard) {
    const wizard::StrategyGroup group = wizard.Groups().Long.Groups.Row(0);
    return {std::to_string(wizard.Check計算週轉一次交易成本().Value()) + "|" + wizard.Txt計算週轉一次交易成本().Text(),
            wizard.Txt交易手續費().Text(),
            wizard.Txt限制持股上限檔數(0).Text(),
            group.BuyConditionId + "|" + group.BuyAspect,
            group.SellConditionId + "|" + group.SellAspect,
            wizard.Cycle().DTPicker期間起.Value(),
            wizard.Cycle().DTPicker期間迄.Value()};
}

TEST_F(WizardWalk, ANewDecisionMadeWithMouseAndKeysIsComputedSavedAndOpenedAgainWithItsSettings) {
    MakeDecisionToThePeriodPage("wizard");
    Frm歷史報酬分析精靈& wizard = Wizard();
    const Settings made = SettingsOf(wizard);
    EXPECT_EQ(made.costs, "1|0.3");
    EXPECT_EQ(made.fee, "0.2");
    EXPECT_EQ(made.cap, "5");
    EXPECT_EQ(made.start, 45446);  // 2024-06-03
    EXPECT_EQ(made.end, 45471);    // 2024-06-28
    EXPECT_EQ(made.buy, "S00103|3");
    EXPECT_EQ(made.sell, "|NOT");  // no condition: whatever no longer meets the buy condition

    // Compute: the progress window is drawn and moves while the back-test runs; the day it replays and
    // every caption are read whole.
    bool progress_drawn = false;
    ui::SetYieldHook([this, &progress_drawn] {
        if (progress_drawn || !Showing<Progress>() || !screen_.Get().WindowOf(Progress::Default())) return;
        const std::string day = Progress::Default().Label日期().Caption();
        if (day.size() != 8) return;  // not a replayed day yet
        progress_drawn = true;
        EXPECT_EQ(Crowded(screen_.Get(), Progress::Default()), std::vector<std::string>{});
        screen_.Shoot(Progress::Default(), "progress-window");
    });
    screen_.Click(wizard, "Cmd下一步");
    ui::SetYieldHook({});
    EXPECT_TRUE(progress_drawn);
    ASSERT_EQ(wizard.Variables().CurrentPage, 5);
    EXPECT_EQ(wizard.Variables().ResultEndDate, "20240628");
    EXPECT_TRUE(WaitUntil([&] {
        auto* report = screen_.Drawn<QWidget>(wizard, "Txt歷史報酬分析報告");
        return report && report->isVisible();
    }));
    screen_.Shoot(wizard, "wizard-page5-report");
    EXPECT_EQ(Crowded(screen_.Get(), wizard), std::vector<std::string>{});

    // Save: the name is typed into the input box, the success box is answered with a click.
    WhenModal<QInputDialog>([](QInputDialog* dialog) {
        auto* line = dialog->findChild<QLineEdit*>();
        line->selectAll();
        for (QChar character : QString("滑鼠做的決策"))  // keys that give Chinese characters, as an input method does
            QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString(character), Qt::NoModifier);
        SavePicture(*dialog, "save-input-box");
        QTest::keyClick(line, Qt::Key_Return);
        WhenModal<QMessageBox>([](QMessageBox* box) {
            EXPECT_EQ(box->text(), QString("儲存成功！"));
            SavePicture(*box, "save-message-box");
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
    });
    // The wait window shows while the decision is saved, and goes when the save is done.
    WindowWatch watch("Frm顯示查詢動畫", "wait-window-saving");
    screen_.Click(wizard, "Cmd下一步");
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"Frm顯示查詢動畫 shown", "Frm顯示查詢動畫 hidden"}));
    const std::string id = wizard.Variables().CurrentConditionId;
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(Value("select 條件名稱 from sysclece where 條件編號='" + id + "'"), "滑鼠做的決策");

    // Export: the person types the file the workbook goes to; it is a real workbook whose summary
    // sheet holds the report the wizard shows.
    const std::filesystem::path workbook = Home() / "walk" / "decision.xlsx";
    std::filesystem::create_directories(workbook.parent_path());
    WhenModal<QInputDialog>([&workbook](QInputDialog* dialog) {
        auto* line = dialog->findChild<QLineEdit*>();
        line->selectAll();
        QTest::keyClicks(line, QString::fromStdString(workbook.string()));
        SavePicture(*dialog, "export-input-box");
        QTest::keyClick(line, Qt::Key_Return);
        // No spreadsheet program opens it here: a box tells where the workbook is.
        WhenModal<QMessageBox>([&workbook](QMessageBox* box) {
            EXPECT_EQ(box->text().toStdString(), "分析報表已匯出至：\n" + workbook.string());
            SavePicture(*box, "export-done-box");
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
    });
    screen_.Click(wizard, "Cmd預覽");
    ASSERT_TRUE(std::filesystem::exists(workbook));
    const qv::testing::ReadWorkbook book = qv::testing::ReadXlsx(workbook);
    std::string summary;
    for (const auto& [address, cell] : book.Sheet("摘要").cells) {
        if (cell.value.is_string()) summary += cell.value.get<std::string>() + "\n";
    }
    EXPECT_NE(summary.find("決策報酬分析報告"), std::string::npos) << summary;
    EXPECT_GT(book.Sheet("個股操作明細").cells.size(), 12u);  // headings and at least one trade

    // An export into a folder that does not exist fails, and its box names that folder, in Chinese.
    const std::filesystem::path nowhere = Home() / "no such folder" / "decision.xlsx";
    WhenModal<QInputDialog>([&nowhere](QInputDialog* dialog) {
        auto* line = dialog->findChild<QLineEdit*>();
        line->selectAll();
        QTest::keyClicks(line, QString::fromStdString(nowhere.string()));
        QTest::keyClick(line, Qt::Key_Return);
        WhenModal<QMessageBox>([&nowhere](QMessageBox* box) {
            EXPECT_EQ(box->text().toStdString(), "錯誤'560'：匯出分析報表時發生錯誤！無法儲存檔案「" +
                                                     nowhere.string() + "」：資料夾「" +
                                                     nowhere.parent_path().string() + "」不存在");
            SavePicture(*box, "export-failed-box");
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
    });
    screen_.Click(wizard, "Cmd預覽");
    EXPECT_FALSE(std::filesystem::exists(nowhere));

    // Leave closes the wizard; its window goes with it.
    screen_.Click(wizard, "Cmd取消");
    EXPECT_FALSE(ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists());

    Frm歷史報酬分析精靈& reopened = wizard::OpenWizardOnDecision(id, "B");
    EXPECT_EQ(SettingsOf(reopened), made);
    screen_.Get().Sync();
    EXPECT_EQ(screen_.Drawn<DateField>(reopened, "DTPicker期間起")->Date(), QDate(2024, 6, 3));
    EXPECT_EQ(screen_.Drawn<DateField>(reopened, "DTPicker期間迄")->Date(), QDate(2024, 6, 28));
    EXPECT_EQ(screen_.Drawn<QLineEdit>(reopened, "Txt限制持股上限檔數(0)")->text(), QString("5"));
    EXPECT_EQ(screen_.Drawn<QLineEdit>(reopened, "Txt交易手續費")->text(), QString("0.2"));
    screen_.Shoot(reopened, "wizard-reopened");
    EXPECT_EQ(Crowded(screen_.Get(), reopened), std::vector<std::string>{});
}

TEST_F(WizardWalk, CancelClickedInTheProgressWindowStopsTheComputation) {
    MakeDecisionToThePeriodPage();
    Frm歷史報酬分析精靈& wizard = Wizard();
    // Once the window shows a replayed day, the person clicks Cancel: at the first yield of the run that
    // finds one (a polling timer can miss a run this short).
    std::string shown_day;
    ui::SetYieldHook([this, &shown_day] {
        if (!shown_day.empty() || !Showing<Progress>() || !screen_.Get().WindowOf(Progress::Default())) return;
        const std::string day = Progress::Default().Label日期().Caption();
        if (day.empty() || day == "日期") return;  // not a replayed day yet
        shown_day = day;
        screen_.Click(Progress::Default(), "Cmd取消");
    });
    screen_.Click(wizard, "Cmd下一步");
    ui::SetYieldHook({});
    ASSERT_FALSE(shown_day.empty());
    // The back-test ended on a day before the period's end: the one it was replaying when cancelled.
    const std::string end = wizard.Variables().ResultEndDate;
    EXPECT_LT(end, "20240628");
    EXPECT_GE(end, "20240603");
    EXPECT_FALSE(Showing<Progress>());
    // The run was started from the widened period page; back from the report, the page is narrow again
    // with its toggle offering the advanced settings, and nothing is cut at the window's edge.
    ASSERT_EQ(wizard.Variables().CurrentPage, 5);
    WhenModal<QMessageBox>([](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); });
    screen_.Click(wizard, "Cmd上一步");
    ASSERT_EQ(wizard.Variables().CurrentPage, 4);
    screen_.Get().Sync();
    EXPECT_EQ(screen_.Drawn<QPushButton>(wizard, "Cmd回測過程進階設定")->text(), QString("回測過程進階設定>"));
    EXPECT_EQ(Crowded(screen_.Get(), wizard, true), std::vector<std::string>{});
    screen_.Shoot(wizard, "wizard-page4-back-from-report");
}

TEST_F(WizardWalk, InRemoteModeTheNewDecisionIsSavedAndQueuedForTheServer) {
    foundation::Context().AccessMode = "X";  // the person reaches the database through a remote server
    MakeDecisionToThePeriodPage();
    Frm歷史報酬分析精靈& wizard = Wizard();
    screen_.Get().Sync();
    EXPECT_EQ(screen_.Drawn<QPushButton>(wizard, "Cmd下一步")->text(), QString("背景計算(&S)"));
    // The decision is saved under a typed name; each box that follows is read and answered with OK.
    std::vector<std::string> told;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&told] {
        if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            auto* line = dialog->findChild<QLineEdit*>();
            line->selectAll();
            QTest::keyClicks(line, "queued");
            QTest::keyClick(line, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (box->text().startsWith(QString("自訂欄位"))) return;  // the fixture's
            told.push_back(box->text().toStdString());
            SavePicture(*box, "queued-message-box");
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        }
    });
    answer.start(10);
    screen_.Click(wizard, "Cmd下一步");
    answer.stop();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), "您所設定的決策報酬分析，已進入背景計算。請於[計算]功能查詢進度。");
    // The wizard closed; the saved decision waits in the queue for the server.
    EXPECT_FALSE(ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists());
    const std::string id = Value("select 條件編號 from sysclece where 條件名稱='queued'");
    ASSERT_NE(id, "<no row>");
    EXPECT_EQ(Value("select count(*) from sysBkCount where 條件編號='" + id + "' and 排入時間 is not null"), "1");
    EXPECT_EQ(Value("select count(*) from sysVerifySv where 條件編號='" + id + "'"), "1");
}

TEST_F(WizardWalk, EveryPageStandsWhereTheModelPlacesItsControls) {
    // Both sides with their own strategies and holding ratios: the road passes every page.
    Frm歷史報酬分析精靈& wizard = Wizard();
    wizard.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.Get().WindowOf(wizard)));
    const auto page = [&wizard] { return static_cast<int>(wizard.Variables().CurrentPage); };
    EXPECT_EQ(Misplaced(screen_.Get(), wizard), std::vector<std::string>{}) << page();
    screen_.Click(wizard, "Option多空選項(2)");
    screen_.Click(wizard, "Check設定持股比例");
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(page(), 1);
    EXPECT_EQ(Misplaced(screen_.Get(), wizard), std::vector<std::string>{}) << page();
    screen_.Shoot(wizard, "wizard-page1-holding-ratios");
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(page(), 2);
    screen_.Click(wizard, "Check多空雙向使用的進出策略分離");
    ChooseEntryAndExit(wizard, "", "both-sides-long");
    EXPECT_EQ(Misplaced(screen_.Get(), wizard), std::vector<std::string>{}) << page();
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(page(), 3);
    ChooseEntryAndExit(wizard, "_作空", "both-sides-short");
    EXPECT_EQ(Misplaced(screen_.Get(), wizard), std::vector<std::string>{}) << page();
    screen_.Shoot(wizard, "wizard-page3-short-groups");
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(page(), 4);
    EXPECT_EQ(Misplaced(screen_.Get(), wizard), std::vector<std::string>{}) << page();
    screen_.Shoot(wizard, "wizard-page4-both-sides");
}

TEST_F(WizardWalk, TheHoldingRatioTabsShowOneSideAtATime) {
    Frm歷史報酬分析精靈& wizard = Wizard();
    wizard.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.Get().WindowOf(wizard)));
    screen_.Click(wizard, "Option多空選項(2)");
    screen_.Click(wizard, "Check設定持股比例");
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(wizard.Variables().CurrentPage, 1);
    screen_.Get().Sync();
    QWidget* long_grid = screen_.Drawn(wizard, "MSHGrid作多持股比例條件");
    QWidget* short_grid = screen_.Drawn(wizard, "MSHGrid作空持股比例條件");
    QWidget* long_cap = screen_.Drawn(wizard, "Check設定單一個股作多持股上限");
    QWidget* short_cap = screen_.Drawn(wizard, "Check設定單一個股作空持股上限");
    auto* tabs = screen_.Drawn(wizard, "SSTab持股比例條件")->findChild<QTabBar*>();
    ASSERT_TRUE(long_grid && short_grid && long_cap && short_cap && tabs);
    // Every heading of the grid is read whole: a column is as wide as its heading needs; the columns the
    // model hides (no width) stay hidden.
    auto* table = qobject_cast<QTableWidget*>(long_grid);
    ASSERT_NE(table, nullptr);
    const ui::FlexGrid& model = wizard.Ratios().Long.MSHGrid持股比例條件;
    for (int c = 0; c < table->columnCount(); ++c) {
        if (model.ColWidth(c) == 0) {
            EXPECT_EQ(table->columnWidth(c), 0) << c;
            continue;
        }
        const QString heading = table->item(0, c) ? table->item(0, c)->text() : QString();
        EXPECT_LE(table->fontMetrics().horizontalAdvance(heading) + 8, table->columnWidth(c)) << heading.toStdString();
    }
    screen_.Shoot(wizard, "wizard-page1-holding-ratio-headings");
    // A slider the person moves tells its value beside the pointer.
    screen_.Click(wizard, "Check設定單一個股作多持股上限");
    screen_.Get().Sync();
    auto* cap_slider = screen_.Drawn<QSlider>(wizard, "Slider設定單一個股作多持股上限");
    ASSERT_NE(cap_slider, nullptr);
    cap_slider->setFocus();
    QTest::keyClick(cap_slider, Qt::Key_Left);
    EXPECT_EQ(wizard.Ratios().Long.Txt設定單一個股持股上限.Text(), "99");
    EXPECT_EQ(QToolTip::text(), QString("99"));
    // Both sides are usable; the long side's tab is current and only its controls show.
    EXPECT_EQ(wizard.Ratios().SSTab持股比例條件.Tab(), 0);
    EXPECT_TRUE(long_grid->isVisible() && long_cap->isVisible());
    EXPECT_FALSE(short_grid->isVisible() || short_cap->isVisible());
    // The person clicks the short side's tab: its controls show in place of the long side's.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(wizard.Ratios().SSTab持股比例條件.Tab(), 1);
    EXPECT_TRUE(WaitUntil([&] { return short_grid->isVisible() && !long_grid->isVisible(); }));
    EXPECT_TRUE(short_cap->isVisible());
    EXPECT_FALSE(long_cap->isVisible());
    // Code setting the tab back brings the long side's controls again.
    wizard.Ratios().SSTab持股比例條件.SetTab(0);
    EXPECT_TRUE(WaitUntil([&] { return long_grid->isVisible() && !short_grid->isVisible(); }));
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(WizardWalk, TheTradeCalculationDialogOpensOverTheMoneySimulationsPeriodPage) {
    conditions::WizardStart().WizardAnalysisKind = "V";
    Frm歷史報酬分析精靈& wizard = Wizard();
    wizard.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.Get().WindowOf(wizard)));
    screen_.Click(wizard, "Cmd下一步");
    ChooseEntryAndExit(wizard, "", "");
    screen_.Click(wizard, "Cmd下一步");
    ASSERT_EQ(wizard.Variables().CurrentPage, 4);
    screen_.Shoot(wizard, "money-simulation-page4-period");
    EXPECT_EQ(Crowded(screen_.Get(), wizard, true), std::vector<std::string>{});
    // The dialog, modal over the wizard, is read and left.
    using Dialog = wizard::Frm買賣單預判模組;
    bool drawn = false;
    WhenReady([this] { return Showing<Dialog>() && screen_.Get().WindowOf(Dialog::Default()); },
              [this, &drawn] {
                  Dialog& dialog = Dialog::Default();
                  drawn = true;
                  EXPECT_EQ(screen_.Get().WindowOf(dialog)->windowTitle(), QString("買賣單計算方式設定"));
                  EXPECT_EQ(Misplaced(screen_.Get(), dialog), std::vector<std::string>{});
                  EXPECT_EQ(Crowded(screen_.Get(), dialog), std::vector<std::string>{});
                  screen_.Shoot(dialog, "trade-calculation-dialog");
                  // The calendar rules take the units' place, each rule's frame in turn.
                  screen_.Click(dialog, "Option計算週期方式_日曆天");
                  ui::ComboBox& rules = dialog.Combo計算週期方式_日曆天();
                  for (int rule = 0; rule < rules.ListCount(); ++rule) {
                      rules.SetListIndex(rule);
                      EXPECT_EQ(Crowded(screen_.Get(), dialog), std::vector<std::string>{}) << rules.Text();
                  }
                  screen_.Shoot(dialog, "trade-calculation-dialog-calendar");
                  screen_.Click(dialog, "Cmd離開");
              });
    screen_.Click(wizard, "Cmd顯示圖表");
    EXPECT_TRUE(drawn);
    EXPECT_FALSE(Showing<Dialog>());
}

}  // namespace
}  // namespace qv::desktop::testing
