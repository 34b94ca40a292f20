#include "core/json/json_fields.h"

#include "core/errors/json_type_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace ostrel {

QJsonObject parseJsonObject(const QByteArray& body, const QString& what)
{
    if (body.trimmed().isEmpty()) {
        return {};
    }
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw JsonTypeException(what + QStringLiteral(" is not a JSON object"));
    }
    return document.object();
}

QString requiredText(const QJsonObject& object, const QString& key, const QString& what)
{
    const auto value = object.value(key);
    if (!value.isString()) {
        throw JsonTypeException(QStringLiteral("\"%1\" of the %2 is %3").arg(key, what,
            value.isUndefined() ? QStringLiteral("missing") : QStringLiteral("not text")));
    }
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject& object, const QString& key)
{
    const auto value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

QJsonObject objectField(const QJsonObject& object, const QString& key)
{
    return object.value(key).toObject();
}

QList<QJsonObject> objectList(const QJsonObject& object, const QString& key)
{
    QList<QJsonObject> objects;
    const auto entries = object.value(key).toArray();
    for (const auto& entry : entries) {
        if (entry.isObject()) {
            objects.append(entry.toObject());
        }
    }
    return objects;
}

qint64 integerField(const QJsonObject& object, const QString& key, qint64 fallback)
{
    const auto value = object.value(key);
    if (!value.isDouble()) {
        return fallback;
    }
    const double number = value.toDouble();
    // 2^63 itself is out of range; converting a double outside the range of
    // qint64 is undefined, and a server may send any number.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::trunc(number) != number || number >= kLimit || number < -kLimit) {
        return fallback;
    }
    return static_cast<qint64>(number);
}

} // namespace ostrel
