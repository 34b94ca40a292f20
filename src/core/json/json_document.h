#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace ostrel {

// JSON text from a server, a peer or the database, read by Qt. Text nested
// deeper than kMaxJsonDepth gives a null document and the error
// QJsonParseError::DeepNesting before any value is built (Qt's own limit, 1024
// levels, leaves values deep enough to exhaust a small thread stack in the
// code that walks them).
QJsonDocument parseJsonDocument(const QByteArray& json, QJsonParseError* error = nullptr);

} // namespace ostrel
