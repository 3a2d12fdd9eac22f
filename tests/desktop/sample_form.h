// A small form with one control of each kind the front end draws, some placed by the model and some
// not, with handlers that record what the person's actions raised.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

namespace qv::desktop::testing {

class SampleForm : public ui::Form {
public:
    SampleForm() : Form("SampleForm") {
        Caption = "樣本表單";
        Width = 7200;
        Height = 5400;
        label.Move(120, 120, 1500, 240);
        label.SetCaption("名稱(&N)：");
        text.Move(1740, 120, 2400, 300);
        text.KeyPress = [this](int& key) {
            events.push_back("KeyPress " + std::to_string(key));
            if (key >= 'a' && key <= 'z') key -= 32;  // the box keeps capitals only
        };
        check.Move(120, 600, 2400, 300);
        check.SetCaption("包含下市股票");
        check.Click = [this] { events.push_back("check Click " + std::to_string(check.Value())); };
        button.Move(5700, 4560, 1200, 360);
        button.SetCaption("確定(&O)");
        button.Click = [this] { events.push_back("button Click"); };
        hidden.Move(5700, 4080, 1200, 360);
        hidden.SetCaption("隱藏");
        hidden.Visible = false;
        disabled.Move(4380, 4560, 1200, 360);
        disabled.SetCaption("停用");
        disabled.Enabled = false;
        bar.Move(120, 4560, 3000, 300);
        bar.Max = 10;
        bar.Value = 5;
        frame.SetCaption("方向");
        for (ui::OptionButton* option : {&long_side, &short_side}) {
            option->Container = &frame;
            option->Click = [this, option] { events.push_back(option->Caption() + " Click"); };
        }
        long_side.SetCaption("作多");
        short_side.SetCaption("作空");
        combo.Style = 2;
        combo.Move(120, 1080, 2400, 300);
        for (const char* entry : {"每週", "每月", "季報公佈日"}) combo.AddItem(entry);
        combo.Click = [this] { events.push_back("combo Click " + combo.Text()); };
        grid.Move(3000, 600, 4000, 1200);
        grid.SetRows(3);
        grid.SetCols(3);
        grid.SetTextMatrix(0, 1, "事件名稱");
        grid.SetTextMatrix(1, 1, "股價大於100");
        for (int c = 0; c < 3; ++c) grid.SetColWidth(c, 1200);
        for (int r = 0; r < 3; ++r) grid.SetRowHeight(r, 300);
        grid.MouseDown = [this] { events.push_back("grid MouseDown"); };
        grid.LeaveCell = [this] { events.push_back("grid LeaveCell"); };
        grid.Click = [this] { events.push_back("grid Click"); };
        grid.MouseUp = [this] { events.push_back("grid MouseUp"); };
        tree.Move(120, 1560, 2700, 1800);
        tree.Add("", ui::TreeView::kLast, "財務", "財務面").expanded = true;
        tree.Add("財務", ui::TreeView::kChild, "S00103", "收盤價大於100");
        tree.NodeClick = [this](ui::TreeView::Node& node) { events.push_back("NodeClick " + node.key); };
        tree.DblClick = [this] { events.push_back("tree DblClick " + tree.SelectedKey()); };
        date.Move(3000, 2040, 1800, 300);
        date.SetValue(45446);  // 2024-06-03
        date.Change = [this] { events.push_back("date Change " + std::to_string(static_cast<long>(date.Value()))); };
        timer.SetInterval(0);
    }

    std::vector<std::string> events;

    ui::Label label{this, "Label1"};
    ui::TextBox text{this, "Txt名稱"};
    ui::CheckBox check{this, "Check下市"};
    ui::CommandButton button{this, "Cmd確定"};
    ui::CommandButton hidden{this, "Cmd隱藏"};
    ui::CommandButton disabled{this, "Cmd停用"};
    ui::ProgressBar bar{this, "PB1"};
    ui::Frame frame{this, "Frame方向"};
    ui::OptionButton long_side{this, "Option方向", 0};
    ui::OptionButton short_side{this, "Option方向", 1};
    ui::ComboBox combo{this, "Combo週期"};
    ui::FlexGrid grid{this, "MSHGrid條件"};
    ui::TreeView tree{this, "TreeView條件"};
    ui::DatePicker date{this, "DTPicker期間起"};
    ui::Timer timer{this, "Timer1"};
};

}  // namespace qv::desktop::testing
