// Typing, stepping and picking a date in a date field.
#include "desktop/date_field.h"

#include <algorithm>

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include "desktop/focus_selection.h"

namespace qv::desktop {
namespace {

constexpr const char* kShownFormat = "yyyy/MM/dd";

// The date in `text` as the field shows it ("2024/06/28", or with a one-digit month or day); invalid for a
// date that does not exist or a text with a part missing.
QDate ParseShown(QString text) {
    text.remove(' ');  // the places left blank: "2024/6/3" is typed as it is read
    return QDate::fromString(text, "yyyy/M/d");
}

}  // namespace

DateField::DateField(QWidget* parent, std::function<void(QDate)> take, std::function<void(const QString&)> refuse)
    : QWidget(parent),
      editor_(new QLineEdit(this)),
      opener_(new QToolButton(this)),
      calendar_(new QCalendarWidget(this)),
      take_(std::move(take)),
      refuse_(std::move(refuse)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(editor_, 1);
    layout->addWidget(opener_);
    // Every place of the date takes one digit; a typed slash passes over the slash that stands there.
    editor_->setInputMask("9999/99/99");
    editor_->installEventFilter(this);
    // All of the date is selected when the person comes to the field, so that the date typed next
    // replaces it.
    new FocusSelection(editor_, [this] { editor_->selectAll(); });
    setFocusProxy(editor_);
    setFocusPolicy(Qt::StrongFocus);

    opener_->setArrowType(Qt::DownArrow);
    opener_->setFocusPolicy(Qt::NoFocus);
    opener_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(opener_);
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(calendar_);
    menu->addAction(holder);
    opener_->setMenu(menu);
    QObject::connect(menu, &QMenu::aboutToShow, calendar_, [this] { calendar_->setSelectedDate(date_); });
    QObject::connect(calendar_, &QCalendarWidget::clicked, this, [this, menu](QDate date) {
        menu->close();
        Take(date);
    });
}

void DateField::SetDate(QDate date) {
    if (date == date_) return;  // what the person is typing stays until it is whole
    date_ = date;
    Show(date);
}

void DateField::SetRange(QDate earliest, QDate latest) {
    earliest_ = earliest;
    latest_ = latest;
    calendar_->setDateRange(earliest, latest);
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusOut: Finish(); return false;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                Step(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) Finish();  // the window then presses its button
            return false;
        }
        default: return false;
    }
}

void DateField::Finish() {
    if (finishing_) return;  // the refusal's box takes the focus away
    const QString text = editor_->text();
    const QDate date = ParseShown(text);
    if (date == date_) return;
    finishing_ = true;
    Show(date_);
    if (!date.isValid()) {
        refuse_(QString("「%1」不是存在的日期：請依 yyyy/mm/dd 輸入年、月、日，例如 %2。")
                    .arg(text, date_.isValid() ? date_.toString(kShownFormat) : QString("2024/06/28")));
    } else if (date < earliest_ || date > latest_) {
        refuse_(
            QString("%1 不在可選的期間 %2 至 %3 之內。")
                .arg(date.toString(kShownFormat), earliest_.toString(kShownFormat), latest_.toString(kShownFormat)));
    } else {
        Take(date);
    }
    finishing_ = false;
}

void DateField::Step(int by) {
    const int caret = editor_->cursorPosition();
    QDate shown = ParseShown(editor_->text());
    if (!shown.isValid()) shown = date_;
    if (!shown.isValid()) return;
    // The caret stands in the year (before the first slash), the month or the day.
    const QDate stepped = caret <= 4 ? shown.addYears(by) : caret <= 7 ? shown.addMonths(by) : shown.addDays(by);
    Take(std::clamp(stepped, earliest_, latest_));
    editor_->setCursorPosition(caret);
}

void DateField::Take(QDate date) {
    date_ = date;
    Show(date);
    take_(date);
}

void DateField::Show(QDate date) {
    const QString text = date.isValid() ? date.toString(kShownFormat) : QString();
    if (editor_->text() != text) editor_->setText(text);
}

}  // namespace qv::desktop
