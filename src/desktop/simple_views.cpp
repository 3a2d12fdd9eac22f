// The views of the simple control kinds: each copies the control's value onto its widget and hands the
// person's click, key, tab or date to the control's user entry point.
#include <cmath>
#include <filesystem>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "desktop/cell_slider.h"
#include "desktop/date_field.h"
#include "desktop/focus_selection.h"
#include "desktop/kind_views.h"
#include "platform/ui/controls.h"
#include "platform/ui/form_observer.h"
#include "platform/ui/prompter.h"
#include "platform/vb/date_serial.h"

namespace qv::desktop {
namespace {

Qt::Alignment AlignmentOf(int vb_alignment) {
    const Qt::Alignment horizontal = vb_alignment == 1   ? Qt::AlignRight
                                     : vb_alignment == 2 ? Qt::AlignHCenter
                                                         : Qt::AlignLeft;
    return horizontal | Qt::AlignVCenter;
}

// A label grows to its caption where the front end's font needs more room than the design gave it (a
// font taller or wider than the design's 9-point one): right, and down for a caption of many lines.
class LabelView : public ControlView {
public:
    LabelView(ui::Label& label, QWidget* parent) : ControlView(label, new QLabel(parent)), label_(label) {}
    QSize SizeFor(QSize model) const override {
        const auto* widget = static_cast<const QLabel*>(Widget());
        if (widget->text().isEmpty()) return model;
        if (widget->wordWrap()) return model.expandedTo(QSize(model.width(), widget->heightForWidth(model.width())));
        const QFontMetrics metrics = widget->fontMetrics();
        int width = 0;
        const QStringList lines = widget->text().split('\n');
        for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
        return model.expandedTo(QSize(width + 1, metrics.height() * static_cast<int>(lines.size())));
    }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QLabel*>(Widget());
        widget->setText(PlainCaption(label_.Caption()));
        // Each setter only where the value differs: setting a label's wrap again repaints it.
        const bool wraps = label_.WordWrap || label_.Height > 2 * 240;
        if (widget->wordWrap() != wraps) widget->setWordWrap(wraps);
        const Qt::Alignment alignment = (AlignmentOf(label_.Alignment) & ~Qt::AlignVCenter) | Qt::AlignTop;
        if (widget->alignment() != alignment) widget->setAlignment(alignment);
    }

private:
    ui::Label& label_;
};

// Hands a printable key or backspace to `type`, as the box's KeyPress and editing rules take it; other
// keys stay with the widget. Text that no single key makes (an input method, a paste) is handed over
// whole by the view.
class KeyForwarder : public QObject {
public:
    KeyForwarder(QObject* parent, std::function<void(int)> type) : QObject(parent), type_(std::move(type)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        if (key->key() == Qt::Key_Backspace) {
            type_(8);
            return true;
        }
        const QString text = key->text();
        if (text.size() != 1 || text[0].unicode() < 32 || text[0].unicode() >= 127) return false;
        type_(text[0].unicode());
        return true;
    }

private:
    std::function<void(int)> type_;
};

class TextBoxView : public ControlView {
public:
    TextBoxView(ui::TextBox& box, QWidget* parent)
        : ControlView(box, box.MultiLine ? static_cast<QWidget*>(new QPlainTextEdit(parent))
                                         : static_cast<QWidget*>(new QLineEdit(parent))),
          box_(box) {
        if (auto* line = qobject_cast<QLineEdit*>(Widget())) {
            line->installEventFilter(new KeyForwarder(line, [this, line](int key) {
                // The caret the person sees, unless the box shows a text the model has changed since.
                if (line->text() == ToQString(box_.Text())) {
                    box_.SelStart = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
                    box_.SelLength = static_cast<int>(line->selectedText().size());
                }
                Forward([this, key] { box_.UserKey(key); });
            }));
            QObject::connect(line, &QLineEdit::textEdited, [this](const QString& text) {
                Forward([this, text] { box_.SetText(ToStdString(text)); });
            });
            // A box whose GotFocus chooses the selection (a number box selects its whole text) shows that
            // choice, so that what the person types next replaces it.
            new FocusSelection(line, [this, line] {
                FocusArrived();
                if (box_.GotFocus && line->text() == ToQString(box_.Text()))
                    line->setSelection(box_.SelStart, box_.SelLength);
            });
        }
    }

protected:
    void SyncValue() override {
        const QString text = ToQString(box_.Text());
        if (auto* line = qobject_cast<QLineEdit*>(Widget())) {
            if (line->text() != text) {
                // The caret follows the model only where the model changed the text.
                line->setText(text);
                line->setCursorPosition(box_.SelStart);
                if (box_.SelLength > 0) line->setSelection(box_.SelStart, box_.SelLength);
            }
            // Only what changed: a new maximum length sets the text again, which drops the selection.
            if (line->isReadOnly() != box_.Locked) line->setReadOnly(box_.Locked);
            const int max_length = box_.MaxLength > 0 ? box_.MaxLength : 32767;
            if (line->maxLength() != max_length) line->setMaxLength(max_length);
            const auto echo = box_.PasswordChar.empty() ? QLineEdit::Normal : QLineEdit::Password;
            if (line->echoMode() != echo) line->setEchoMode(echo);
            return;
        }
        auto* edit = static_cast<QPlainTextEdit*>(Widget());
        QString shown = text;
        shown.remove('\r');
        if (edit->toPlainText() != shown) edit->setPlainText(shown);
        edit->setReadOnly(true);  // the person reads a many-line box; its text is the model's
    }

private:
    ui::TextBox& box_;
};

class CheckBoxView : public ControlView {
public:
    CheckBoxView(ui::CheckBox& box, QWidget* parent) : ControlView(box, new QCheckBox(parent)), box_(box) {
        auto* widget = static_cast<QCheckBox*>(Widget());
        widget->setTristate(true);
        QObject::connect(widget, &QCheckBox::clicked, [this] { Forward([this] { box_.UserClick(); }); });
    }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QCheckBox*>(Widget());
        widget->setText(ToQString(box_.Caption()));
        const Qt::CheckState state = box_.Value() == 1   ? Qt::Checked
                                     : box_.Value() == 2 ? Qt::PartiallyChecked
                                                         : Qt::Unchecked;
        if (widget->checkState() != state) widget->setCheckState(state);  // setting it again repaints the box
    }

private:
    ui::CheckBox& box_;
};

class OptionView : public ControlView {
public:
    OptionView(ui::OptionButton& option, QWidget* parent)
        : ControlView(option, new QRadioButton(parent)), option_(option) {
        auto* widget = static_cast<QRadioButton*>(Widget());
        widget->setAutoExclusive(false);  // the model clears the other options of the group
        QObject::connect(widget, &QRadioButton::clicked, [this] { Forward([this] { option_.UserClick(); }); });
    }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QRadioButton*>(Widget());
        widget->setText(ToQString(option_.Caption()));
        widget->setChecked(option_.Value());
    }

private:
    ui::OptionButton& option_;
};

class ButtonView : public ControlView {
public:
    ButtonView(ui::CommandButton& button, QWidget* parent)
        : ControlView(button, new QPushButton(parent)), button_(button) {
        QObject::connect(static_cast<QPushButton*>(Widget()), &QPushButton::clicked,
                         [this] { Forward([this] { button_.UserClick(); }); });
    }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QPushButton*>(Widget());
        widget->setText(ToQString(button_.Caption()));
        if (widget->isDefault() != button_.Default) widget->setDefault(button_.Default);
    }

private:
    ui::CommandButton& button_;
};

class FrameView : public ControlView {
public:
    FrameView(ui::Frame& frame, QWidget* parent) : ControlView(frame, new QGroupBox(parent)), frame_(frame) {}
    QWidget* ChildArea() const override { return Widget(); }
    int TopInset() const override { return frame_.Caption().empty() || frame_.BorderStyle == 0 ? 8 : 20; }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QGroupBox*>(Widget());
        // A frame without a border shows neither a line nor its caption: only what it holds.
        const bool bordered = frame_.BorderStyle != 0;
        widget->setTitle(bordered ? PlainCaption(frame_.Caption()) : QString());
        widget->setFlat(!bordered);
        const QString sheet =
            bordered ? QString() : QString("QGroupBox[flat=\"true\"] { border: none; margin: 0; padding: 0; }");
        if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
    }

private:
    ui::Frame& frame_;
};

// Pictures and images: the loaded picture file when there is one.
class PictureView : public ControlView {
public:
    PictureView(ui::Control& control, std::function<std::string()> picture, QWidget* parent)
        : ControlView(control, new QLabel(parent)), picture_(std::move(picture)) {}
    QWidget* ChildArea() const override { return Widget(); }
    QSize NaturalSize() const override { return Widget()->sizeHint().expandedTo(QSize(32, 32)); }

protected:
    void SyncValue() override {
        const std::string file = picture_();
        if (file == shown_) return;
        shown_ = file;
        std::error_code error;
        static_cast<QLabel*>(Widget())->setPixmap(
            !file.empty() && std::filesystem::is_regular_file(file, error) ? QPixmap(ToQString(file)) : QPixmap());
    }

private:
    std::function<std::string()> picture_;
    std::string shown_;
};

// The progress bar's single-precision range drawn in thousandths.
class ProgressView : public ControlView {
public:
    ProgressView(ui::ProgressBar& bar, QWidget* parent) : ControlView(bar, new QProgressBar(parent)), bar_(bar) {
        static_cast<QProgressBar*>(Widget())->setTextVisible(false);
    }
    QSize NaturalSize() const override { return QSize(160, 18); }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QProgressBar*>(Widget());
        const float span = bar_.Max - bar_.Min;
        widget->setRange(0, 1000);
        const float share = span > 0 ? (bar_.Value - bar_.Min) / span : 0.0f;
        widget->setValue(static_cast<int>(std::lround(std::clamp(share, 0.0f, 1.0f) * 1000.0f)));
    }

private:
    ui::ProgressBar& bar_;
};

// A slider the person moves shows its value beside the pointer; one placed over a grid's cell as its
// editor keeps the cell's number in view beside it (desktop/cell_slider.h).
class SliderView : public ControlView {
public:
    SliderView(ui::Slider& slider, QWidget* parent) : ControlView(slider, new CellSlider(parent)), slider_(slider) {
        auto* widget = static_cast<QSlider*>(Widget());
        QObject::connect(widget, &QSlider::valueChanged, [this, widget](int value) {
            if (Syncing()) return;
            Forward([this, value] { slider_.SetValue(value); });
            QToolTip::showText(QCursor::pos(), QString::number(value), widget);
        });
    }
    QSize NaturalSize() const override { return QSize(160, Widget()->sizeHint().height()); }

protected:
    void SyncValue() override {
        auto* widget = static_cast<QSlider*>(Widget());
        widget->setRange(static_cast<int>(slider_.Min), static_cast<int>(slider_.Max));
        widget->setSingleStep(static_cast<int>(slider_.SmallChange));
        widget->setPageStep(static_cast<int>(slider_.LargeChange));
        if (widget->tickInterval() != static_cast<int>(slider_.TickFrequency))
            widget->setTickInterval(static_cast<int>(slider_.TickFrequency));
        widget->setValue(static_cast<int>(slider_.Value()));
    }

private:
    ui::Slider& slider_;
};

QDate DateOfSerial(double serial) {
    const vb::DateParts parts = vb::PartsFromSerial(std::floor(serial));
    return QDate(parts.year, parts.month, parts.day);
}

// A date picker drawn as a date field (desktop/date_field.h): the model hears each whole date the person
// gives; a date refused is told in a message box. The calendar speaks the system's language.
class DatePickerView : public ControlView {
public:
    DatePickerView(ui::DatePicker& picker, QWidget* parent)
        : ControlView(picker,
                      new DateField(
                          parent,
                          [this](QDate date) {
                              if (!Syncing()) Forward([this, date] { picker_.SetValue(SerialOf(date)); });
                          },
                          [](const QString& reason) { ui::MsgBox(ToStdString(reason), ui::kExclamation, "日期"); })),
          picker_(picker) {
        auto* field = static_cast<DateField*>(Widget());
        field->setLocale(SystemLocale());
        field->Calendar()->setLocale(SystemLocale());
    }

protected:
    void SyncValue() override {
        auto* field = static_cast<DateField*>(Widget());
        const QDate earliest = DateOfSerial(picker_.MinDate), latest = DateOfSerial(picker_.MaxDate);
        if (field->Earliest() != earliest || field->Latest() != latest) field->SetRange(earliest, latest);
        field->SetDate(DateOfSerial(picker_.Value()));
    }

private:
    static double SerialOf(QDate date) {
        return static_cast<double>(vb::DayNumber(date.year(), date.month(), date.day()));
    }

    ui::DatePicker& picker_;
};

// A tab strip: the tabs above, the area that holds the controls it contains below.
class TabStripView : public ControlView {
public:
    TabStripView(ui::TabStrip& strip, QWidget* parent) : ControlView(strip, new QWidget(parent)), strip_(strip) {
        auto* layout = new QVBoxLayout(Widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        tabs_ = new QTabBar(Widget());
        area_ = new QWidget(Widget());
        layout->addWidget(tabs_);
        layout->addWidget(area_, 1);
        // A click on a usable tab makes it current; the window then draws that page's controls.
        QObject::connect(tabs_, &QTabBar::tabBarClicked, [this](int tab) {
            if (tab < 0 || !strip_.Page(tab).enabled) return;
            Forward([this, tab] { strip_.SetTab(tab); });
            if (ui::FormObserver* observer = ui::CurrentFormObserver()) observer->ModelChanged();
        });
    }
    QWidget* ChildArea() const override { return area_; }
    int TopInset() const override { return 0; }

protected:
    void SyncValue() override {
        while (tabs_->count() < strip_.Tabs()) tabs_->addTab(QString());
        while (tabs_->count() > strip_.Tabs()) tabs_->removeTab(tabs_->count() - 1);
        for (int tab = 0; tab < strip_.Tabs(); ++tab) {
            const ui::TabStrip::TabPage& page = strip_.Page(tab);
            const QString caption = ToQString(page.caption);
            if (tabs_->tabText(tab) != caption) tabs_->setTabText(tab, caption);
            if (tabs_->isTabEnabled(tab) != page.enabled) tabs_->setTabEnabled(tab, page.enabled);
            if (tabs_->isTabVisible(tab) != page.visible) tabs_->setTabVisible(tab, page.visible);
        }
        if (tabs_->currentIndex() != strip_.Tab()) tabs_->setCurrentIndex(strip_.Tab());
    }

private:
    ui::TabStrip& strip_;
    QTabBar* tabs_;
    QWidget* area_;
};

// An animation shows its clip's place; Qt Widgets plays no AVI clip.
class AnimationView : public ControlView {
public:
    AnimationView(ui::Animation& animation, QWidget* parent) : ControlView(animation, new QLabel(parent)) {}

protected:
    void SyncValue() override {}
};

}  // namespace

std::unique_ptr<ControlView> MakeSimpleView(ui::Control& control, QWidget* parent) {
    if (auto* label = dynamic_cast<ui::Label*>(&control)) return std::make_unique<LabelView>(*label, parent);
    if (auto* box = dynamic_cast<ui::TextBox*>(&control)) return std::make_unique<TextBoxView>(*box, parent);
    if (auto* check = dynamic_cast<ui::CheckBox*>(&control)) return std::make_unique<CheckBoxView>(*check, parent);
    if (auto* option = dynamic_cast<ui::OptionButton*>(&control)) return std::make_unique<OptionView>(*option, parent);
    if (auto* button = dynamic_cast<ui::CommandButton*>(&control)) return std::make_unique<ButtonView>(*button, parent);
    if (auto* frame = dynamic_cast<ui::Frame*>(&control)) return std::make_unique<FrameView>(*frame, parent);
    if (auto* picture = dynamic_cast<ui::PictureBox*>(&control))
        return std::make_unique<PictureView>(
            *picture, [picture] { return picture->Picture; }, parent);
    if (auto* image = dynamic_cast<ui::Image*>(&control))
        return std::make_unique<PictureView>(
            *image, [image] { return image->Picture; }, parent);
    if (auto* bar = dynamic_cast<ui::ProgressBar*>(&control)) return std::make_unique<ProgressView>(*bar, parent);
    if (auto* slider = dynamic_cast<ui::Slider*>(&control)) return std::make_unique<SliderView>(*slider, parent);
    if (auto* picker = dynamic_cast<ui::DatePicker*>(&control))
        return std::make_unique<DatePickerView>(*picker, parent);
    if (auto* strip = dynamic_cast<ui::TabStrip*>(&control)) return std::make_unique<TabStripView>(*strip, parent);
    if (auto* animation = dynamic_cast<ui::Animation*>(&control))
        return std::make_unique<AnimationView>(*animation, parent);
    return nullptr;
}

}  // namespace qv::desktop
