// The analysis wizard drawn on the test's display, with a person who reads every message box and
// answers it with its first button (是(&Y) to compute again, 確定 to a notice) by a click. A box the test
// did not announce with ExpectBox fails the test with its text: nobody else reads what it said.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "drawn_forms.h"
#include "platform/ui/message_loop.h"
#include "windows/backtest_progress_window.h"
#include "wizard/analysis_wizard.h"
#include "wizard/wizard_globals.h"
#include "wizard/wizard_open.h"

namespace qv::desktop::testing {

class WizardInPersonsHands : public conditions::testing::ConditionsDatabase {
protected:
    using Wizard_t = wizard::Frm歷史報酬分析精靈;

    WizardInPersonsHands() {
        conditions::WizardStart().WizardAnalysisKind = "B";
        wizard::Opening().AppTitle = "QVDATA";
        // While a back-test screens its sample, the system tells of each broken custom field it drops;
        // whether the sample has one depends on what earlier tests left in the data folder.
        ExpectBox("自訂欄位");
        QObject::connect(&answer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            const std::string text = box->text().toStdString();
            asked_.push_back(text);
            const Expectation* expected = Expected(text);
            if (!expected) ADD_FAILURE() << "a message box the test did not expect: " << text;
            if (expected && !expected->picture.empty()) {
                EXPECT_TRUE(SavePicture(*box, expected->picture));
            }
            QAbstractButton* first =
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->button(QMessageBox::Ok);
            if (first) QTest::mouseClick(first, Qt::LeftButton);
        });
        answer_.start(10);
    }
    ~WizardInPersonsHands() override {
        ui::SetYieldHook({});
        if (ui::DefaultInstance<Wizard_t>::Exists()) Wizard_t::Default().Unload();
    }
    // One thing the person does, `after` milliseconds after the step before.
    struct Step {
        int after;
        std::function<void()> act;
    };
    // Runs the steps while the wizard waits for the person in its modal loop, as under `qvlink wizard`:
    // each step starts from Qt's event loop inside the wizard's wait and returns at once, so that the
    // wizard's loop runs between the steps as it does between a person's actions. The wait ends after
    // the last step.
    void WhileTheWizardWaits(std::vector<Step> steps) {
        auto script = std::make_shared<std::vector<Step>>(std::move(steps));
        auto run = std::make_shared<std::function<void(std::size_t)>>();
        *run = [script, weak = std::weak_ptr(run)](std::size_t at) {
            if (at == script->size()) {
                Wizard().Hide();
                return;
            }
            QTimer::singleShot((*script)[at].after, [script, self = weak.lock(), at] {
                (*script)[at].act();
                (*self)(at + 1);
            });
        };
        (*run)(0);
        Wizard().Show(true);
    }
    // Announces a box whose text contains `part`: the person answers it and the test goes on. With a
    // picture name, the box is saved as that picture under the build folder.
    void ExpectBox(std::string part, std::string picture = {}) {
        expected_.push_back({std::move(part), std::move(picture)});
    }

    static Wizard_t& Wizard() { return Wizard_t::Default(); }
    int Page() { return static_cast<int>(Wizard().Variables().CurrentPage); }
    // Gives the long side's group 0 an entry and an exit, as the chooser would, so that Next goes on.
    static void CompleteFirstLongGroup() {
        wizard::StrategyGroupSide& side = Wizard().Groups().Long;
        side.Groups.BuyConditionId[0] = "S00103";
        side.Groups.BuyAspect[0] = "3";
        side.Groups.SellAspect[0] = "NOT";
        Wizard().Groups().Sub_UpdateNextButtonState(side);
    }
    // Clicks Next until the period page shows.
    void NextToThePeriodPage() {
        for (int step = 0; step < 6 && Page() != 4; ++step) screen_.Click(Wizard(), "Cmd下一步");
        ASSERT_EQ(Page(), 4);
    }
    // A new decision shown, its first long group completed and walked to the period page, as a person makes
    // one from nothing.
    Wizard_t& NewDecisionOnThePeriodPage() {
        Wizard_t& wizard = Wizard();
        wizard.Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.Get().WindowOf(wizard)));
        screen_.Click(wizard, "Cmd下一步");
        CompleteFirstLongGroup();
        NextToThePeriodPage();
        return wizard;
    }

    TestFrontEnd screen_;
    QTimer answer_;
    std::vector<std::string> asked_;

private:
    struct Expectation {
        std::string part;
        std::string picture;
    };
    const Expectation* Expected(const std::string& text) const {
        for (const Expectation& expected : expected_) {
            if (text.find(expected.part) != std::string::npos) return &expected;
        }
        return nullptr;
    }

    std::vector<Expectation> expected_;
};

}  // namespace qv::desktop::testing
