#include "features/mail/presentation/message_list/snooze_dialog.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"
#include "features/mail/presentation/screen_logic/snooze_times.h"

#include <QCalendarWidget>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kWidth = 340;

QPushButton* option(const QString& icon, const QString& label, const QString& when)
{
    auto* button = new QPushButton(QStringLiteral("%1    %2").arg(label, when));
    button->setIcon(ostrelIcon(icon, currentTheme().muted, 16));
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The date picker in the theme's colours, with outline arrows and no red weekends.
void styleCalendar(QCalendarWidget& calendar)
{
    const auto& theme = currentTheme();
    calendar.setStyleSheet(
        QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
                       "QCalendarWidget QToolButton { color: %2; background: transparent; border: none; "
                       "font-weight: 600; padding: 4px; }"
                       "QCalendarWidget QAbstractItemView { background: %1; color: %2; selection-background-color: "
                       "%3; selection-color: white; outline: none; }"
                       "QCalendarWidget QAbstractItemView:disabled { color: %4; }")
            .arg(theme.surface.name(), theme.text.name(), theme.accent.name(), withOpacity(theme.muted, 0.5).name(QColor::HexArgb)));
    QTextCharFormat weekday;
    weekday.setForeground(theme.text);
    for (const auto day : {Qt::Saturday, Qt::Sunday}) {
        calendar.setWeekdayTextFormat(day, weekday);
    }
    QTextCharFormat header;
    header.setForeground(theme.muted);
    calendar.setHeaderTextFormat(header);
    if (auto* previous = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"))) {
        previous->setIcon(ostrelIcon(QStringLiteral("chevron-left"), theme.muted, 16));
    }
    if (auto* next = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"))) {
        next->setIcon(ostrelIcon(QStringLiteral("chevron-right"), theme.muted, 16));
    }
}

QString whenText(const QDateTime& time, const QDateTime& now)
{
    const QString day = time.date() == now.date() ? QStringLiteral("today")
                                                  : QLocale(QLocale::English).toString(time.date(), QStringLiteral("ddd"));
    return QStringLiteral("%1 %2").arg(day, shortDate(time, time));
}

} // namespace

SnoozeDialog::SnoozeDialog(const QDateTime& now, QWidget* parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget)
{
    setWindowTitle(QStringLiteral("Snooze until"));
    setModal(true);
    setFixedWidth(kWidth);
    const SnoozeTimes times = snoozeTimesFrom(now);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(8);
    auto* title = new PlainLabel(windowTitle());
    title->setFont(OstrelTheme::font(15, QFont::DemiBold));
    layout->addWidget(title);
    layout->addSpacing(4);

    auto* later = option(QStringLiteral("clock"), QStringLiteral("Later today"), whenText(times.laterToday, now));
    auto* tomorrow = option(QStringLiteral("sun"), QStringLiteral("Tomorrow morning"),
                            whenText(times.tomorrowMorning, now));
    auto* nextWeek = option(QStringLiteral("calendar-clock"), QStringLiteral("Next week"),
                            whenText(times.nextWeek, now));
    auto* pick = option(QStringLiteral("calendar-clock"), QStringLiteral("Pick a day…"), QString());
    for (auto* button : {later, tomorrow, nextWeek, pick}) {
        layout->addWidget(button);
    }

    m_calendar->setMinimumDate(times.firstDay);
    m_calendar->setMaximumDate(times.lastDay);
    m_calendar->setSelectedDate(times.preselectedDay);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    styleCalendar(*m_calendar);
    m_calendar->hide();
    layout->addWidget(m_calendar);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(later, &QPushButton::clicked, this, [this, at = times.laterToday] { choose(at); });
    connect(tomorrow, &QPushButton::clicked, this, [this, at = times.tomorrowMorning] { choose(at); });
    connect(nextWeek, &QPushButton::clicked, this, [this, at = times.nextWeek] { choose(at); });
    connect(pick, &QPushButton::clicked, this, [this] {
        m_calendar->show();
        m_calendar->setFocus();
    });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate day) { choose(snoozeMorningOf(day)); });
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate day) { choose(snoozeMorningOf(day)); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SnoozeDialog::choose(const QDateTime& until)
{
    m_choice = until;
    accept();
    Q_EMIT chosen(until);
}

QCoro::Task<std::optional<QDateTime>> pickSnoozeTime(QWidget* parent, QDateTime now)
{
    // Deleted here, after its choice is read: deleting on close could run
    // before this coroutine resumes.
    QPointer<SnoozeDialog> dialog = new SnoozeDialog(now, parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) {
        co_return std::nullopt;
    }
    const auto choice = dialog->choice();
    dialog->deleteLater();
    co_return choice;
}

} // namespace ostrel
