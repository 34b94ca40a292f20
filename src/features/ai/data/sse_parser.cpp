#include "features/ai/data/sse_parser.h"

#include "core/errors/json_type_exception.h"
#include "core/json/json_fields.h"

#include <QJsonObject>

namespace ostrel {
namespace {

QString withoutTrailingSpace(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && line[end - 1].isSpace()) {
        --end;
    }
    return line.left(end);
}

std::optional<SseEvent> eventOf(const QString& name, const QJsonObject& data)
{
    const QString what = QStringLiteral("\"%1\" event").arg(name);
    if (name == QLatin1String("started")) {
        presentText(data, QStringLiteral("request_id"), what);
        return SseStarted{};
    }
    if (name == QLatin1String("delta")) {
        return SseDelta{presentText(data, QStringLiteral("text"), what).value_or(QString())};
    }
    if (name == QLatin1String("usage")) {
        presentNumber(data, QStringLiteral("input_tokens"), what);
        presentNumber(data, QStringLiteral("output_tokens"), what);
        const auto credits = presentNumber(data, QStringLiteral("credits_used"), what);
        return SseUsage{credits ? truncatedInteger(*credits) : 0};
    }
    if (name == QLatin1String("completed")) {
        presentText(data, QStringLiteral("request_id"), what);
        return SseCompleted{};
    }
    if (name == QLatin1String("error")) {
        presentText(data, QStringLiteral("code"), what);
        presentText(data, QStringLiteral("request_id"), what);
        return SseError{presentText(data, QStringLiteral("message"), what).value_or(QStringLiteral("Something went wrong."))};
    }
    return std::nullopt;
}

} // namespace

std::optional<SseEvent> SseParser::line(const QString& text)
{
    const QString line = withoutTrailingSpace(text);
    if (line.isEmpty()) {
        return dispatch();
    }
    if (line.startsWith(QLatin1Char(':'))) {
        return std::nullopt;
    }
    if (line.startsWith(QLatin1String("event:"))) {
        m_name = line.mid(6).trimmed();
    } else if (line.startsWith(QLatin1String("data:"))) {
        m_data.append(line.mid(5).trimmed());
    }
    return std::nullopt;
}

std::optional<SseEvent> SseParser::end()
{
    return dispatch();
}

std::optional<SseEvent> SseParser::dispatch()
{
    if (m_data.isEmpty() && m_name.isEmpty()) {
        return std::nullopt;
    }
    const QString name = std::exchange(m_name, QString());
    // A JSON value split over data lines is joined back as it was cut.
    const QString data = std::exchange(m_data, QStringList()).join(QString());
    QJsonObject object;
    if (!data.isEmpty()) {
        const auto value = parseJsonValue(data.toUtf8(), QStringLiteral("the data of an AI event"));
        if (!value) {
            return std::nullopt;
        }
        if (!value->isObject()) {
            throw JsonTypeException(QStringLiteral("the data of an AI event is not a JSON object"));
        }
        object = value->toObject();
    }
    return eventOf(name, object);
}

QList<SseEvent> parseSseEvents(const QStringList& lines)
{
    SseParser parser;
    QList<SseEvent> events;
    for (const auto& line : lines) {
        if (auto event = parser.line(line)) {
            events.append(std::move(*event));
        }
    }
    if (auto event = parser.end()) {
        events.append(std::move(*event));
    }
    return events;
}

} // namespace ostrel
