#include "features/mail/domain/day_sections.h"

#include <array>

namespace ostrel {
namespace {

const std::array<QString, 12> kMonthNames{
    QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
    QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
    QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec"),
};

} // namespace

QString dayLabel(const std::optional<QDateTime>& date, const QDateTime& now)
{
    if (!date) {
        return QStringLiteral("Earlier");
    }
    // Counted on calendar dates rather than as elapsed time between
    // midnights: across a daylight-saving change a day lasts 23 or 25 hours.
    const auto day = date->toLocalTime().date();
    const auto today = now.toLocalTime().date();
    const auto days = day.daysTo(today);
    if (days == 0) {
        return QStringLiteral("Today");
    }
    if (days == 1) {
        return QStringLiteral("Yesterday");
    }
    auto label = QStringLiteral("%1 %2").arg(kMonthNames.at(static_cast<std::size_t>(day.month() - 1))).arg(day.day());
    if (day.year() != today.year()) {
        label += QStringLiteral(", %1").arg(day.year());
    }
    return label;
}

} // namespace ostrel
