#include "core/json/iso_date_time.h"

#include <QRegularExpression>

#include <cstdlib>

namespace ostrel {

QString toIsoLocalText(const QDateTime& dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString toIsoLocalTextWithOffset(const QDateTime& dateTime)
{
    const auto local = dateTime.toLocalTime();
    const int offsetMinutes = local.offsetFromUtc() / 60;
    const auto sign = offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+');
    return toIsoLocalText(local) + sign
        + QStringLiteral("%1:%2")
              .arg(std::abs(offsetMinutes) / 60, 2, 10, QLatin1Char('0'))
              .arg(std::abs(offsetMinutes) % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parseIsoLocalText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d{2})-(\d{2}))"
        R"((?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?)"
        R"((Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const auto fraction = match.captured(7);
    const int milliseconds = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), milliseconds);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }

    const auto zone = match.captured(8);
    if (zone.isEmpty()) {
        return QDateTime(date, time);
    }
    int offsetSeconds = 0;
    if (zone != QStringLiteral("Z")) {
        const auto digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        offsetSeconds = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
        if (zone.startsWith(QLatin1Char('-'))) {
            offsetSeconds = -offsetSeconds;
        }
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toLocalTime();
}

} // namespace ostrel
