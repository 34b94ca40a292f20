#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace ostrel {

// Reading server JSON: optional fields read leniently (a value of another
// type counts as missing), required ones raise JsonTypeException naming the
// field and what it belongs to.

// The body as a JSON object; an empty body is an empty object. Anything else
// raises JsonTypeException, `what` naming the answer ("Gmail response"):
// JsonNestingException when it nests deeper than kMaxJsonDepth.
QJsonObject parseJsonObject(const QByteArray& body, const QString& what);
// Any JSON value, read as the one element of a list (Qt's parser takes only
// objects and arrays at the top). Nothing when the text is not JSON;
// JsonNestingException naming `what` when it nests deeper than kMaxJsonDepth.
std::optional<QJsonValue> parseJsonValue(const QByteArray& text, const QString& what);

QString requiredText(const QJsonObject& object, const QString& key, const QString& what);
std::optional<QString> optionalText(const QJsonObject& object, const QString& key);
// The nested object, or an empty one when missing or not an object.
QJsonObject objectField(const QJsonObject& object, const QString& key);
// The objects of a list, in order; a missing list is empty, entries that are
// not objects are skipped.
QList<QJsonObject> objectList(const QJsonObject& object, const QString& key);
// A JSON number with an integral value of at most 2^53 in size; `fallback`
// otherwise.
qint64 integerField(const QJsonObject& object, const QString& key, qint64 fallback);

// Required members of other types, raising JsonTypeException like requiredText.
QJsonObject requiredObject(const QJsonObject& object, const QString& key, const QString& what);
double requiredNumber(const QJsonObject& object, const QString& key, const QString& what);
QJsonArray requiredArray(const QJsonObject& object, const QString& key, const QString& what);

// Optional members that must have their type when present: nothing when
// missing (or null), JsonTypeException when of another type.
std::optional<QString> presentText(const QJsonObject& object, const QString& key, const QString& what);
std::optional<double> presentNumber(const QJsonObject& object, const QString& key, const QString& what);

// A JSON number truncated toward zero into the qint64 range (credits).
qint64 truncatedInteger(double number);

} // namespace ostrel
