#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDialog>

#include <optional>

class QCalendarWidget;

namespace ostrel {

// "Snooze until": later today, tomorrow morning, next week, or a picked day
// (08:00 of it). Closing it any other way chooses nothing.
class SnoozeDialog : public QDialog {
    Q_OBJECT
public:
    SnoozeDialog(const QDateTime& now, QWidget* parent = nullptr);

    const std::optional<QDateTime>& choice() const { return m_choice; }
    QCalendarWidget* calendar() const { return m_calendar; }

Q_SIGNALS:
    void chosen(const QDateTime& until);

private:
    void choose(const QDateTime& until);

    QCalendarWidget* m_calendar;
    std::optional<QDateTime> m_choice;
};

// Shows the dialog over `parent` and completes with the chosen time, or none.
QCoro::Task<std::optional<QDateTime>> pickSnoozeTime(QWidget* parent, QDateTime now);

} // namespace ostrel
