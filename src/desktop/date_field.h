// A date field as a person types it: the date shows as yyyy/MM/dd; a focus by Tab or by click selects
// all of it, so that the date typed next (with or without the slashes) replaces it; Up and Down step the
// year, month or day under the caret; a button beside it opens a calendar in the system's language. A
// date counts once it is whole (Enter, leaving the field, a step, a day picked in the calendar); one
// that does not exist or lies outside the field's range is refused in words and the field shows its
// last date again. Qt's GUI thread.
#pragma once

#include <functional>

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace qv::desktop {

class DateField : public QWidget {
public:
    // `take` hears every whole date the person gives; `refuse` is told, in the system's words, why a date
    // that was typed is not taken.
    DateField(QWidget* parent, std::function<void(QDate)> take, std::function<void(const QString&)> refuse);

    QDate Date() const { return date_; }
    // Shows `date` without telling `take` (the model's own date).
    void SetDate(QDate date);
    void SetRange(QDate earliest, QDate latest);
    QDate Earliest() const { return earliest_; }
    QDate Latest() const { return latest_; }
    QLineEdit* Editor() const { return editor_; }
    QCalendarWidget* Calendar() const { return calendar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads what the editor shows: a whole date in range is taken, anything else refused.
    void Finish();
    // Steps the part under the caret (year, month or day) by `by`.
    void Step(int by);
    void Take(QDate date);
    void Show(QDate date);

    QLineEdit* editor_;
    QToolButton* opener_;
    QCalendarWidget* calendar_;
    QDate date_;
    QDate earliest_{1753, 1, 1};
    QDate latest_{9999, 12, 31};
    std::function<void(QDate)> take_;
    std::function<void(const QString&)> refuse_;
    bool finishing_ = false;
};

}  // namespace qv::desktop
