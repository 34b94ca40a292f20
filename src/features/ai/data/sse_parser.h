#pragma once

#include "features/ai/domain/sse_event.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// Server-sent events of the hosted AI service, one line at a time. It keeps
// only the event being assembled: its name and its data pieces. An empty
// line ends an event; data lines are trimmed and joined without separator;
// data that is not JSON drops the event; data that is JSON but not an
// object, or a member of the wrong type, raises JsonTypeException.
class SseParser {
public:
    // The event this line completes, if any.
    std::optional<SseEvent> line(const QString& line);
    // The event pending when the input ends without an empty line.
    std::optional<SseEvent> end();

private:
    std::optional<SseEvent> dispatch();

    QString m_name;
    QStringList m_data;
};

// The events of a whole sequence of lines.
QList<SseEvent> parseSseEvents(const QStringList& lines);

} // namespace ostrel
