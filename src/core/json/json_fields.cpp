#include "core/json/json_fields.h"

#include "core/errors/json_nesting_exception.h"
#include "core/errors/json_type_exception.h"
#include "core/json/json_depth.h"
#include "core/json/json_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

[[noreturn]] void tooDeep(const QString& what)
{
    throw JsonNestingException(what + QStringLiteral(" is nested more than %1 levels deep").arg(kMaxJsonDepth));
}

} // namespace

QJsonObject parseJsonObject(const QByteArray& body, const QString& what)
{
    if (body.trimmed().isEmpty()) {
        return {};
    }
    QJsonParseError error{};
    const auto document = parseJsonDocument(body, &error);
    if (error.error == QJsonParseError::DeepNesting) {
        tooDeep(what);
    }
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw JsonTypeException(what + QStringLiteral(" is not a JSON object"));
    }
    return document.object();
}

std::optional<QJsonValue> parseJsonValue(const QByteArray& text, const QString& what)
{
    QJsonParseError error{};
    const auto document = parseJsonDocument('[' + text + ']', &error);
    if (error.error == QJsonParseError::DeepNesting) {
        tooDeep(what);
    }
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        return std::nullopt;
    }
    return document.array().first();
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
    // Beyond 2^53 a double no longer holds every integer, and a value past
    // the qint64 range must not reach the conversion (undefined behaviour).
    constexpr double kLargestExact = 9007199254740992.0;
    const double number = value.toDouble();
    if (std::trunc(number) != number || std::abs(number) > kLargestExact) {
        return fallback;
    }
    return static_cast<qint64>(number);
}

namespace {

[[noreturn]] void wrongType(const QString& key, const QString& what, const QJsonValue& value, const char* type)
{
    throw JsonTypeException(QStringLiteral("\"%1\" of the %2 is %3").arg(key, what,
        value.isUndefined() ? QStringLiteral("missing") : QStringLiteral("not ") + QLatin1String(type)));
}

} // namespace

QJsonObject requiredObject(const QJsonObject& object, const QString& key, const QString& what)
{
    const auto value = object.value(key);
    if (!value.isObject()) {
        wrongType(key, what, value, "an object");
    }
    return value.toObject();
}

double requiredNumber(const QJsonObject& object, const QString& key, const QString& what)
{
    const auto value = object.value(key);
    if (!value.isDouble()) {
        wrongType(key, what, value, "a number");
    }
    return value.toDouble();
}

QJsonArray requiredArray(const QJsonObject& object, const QString& key, const QString& what)
{
    const auto value = object.value(key);
    if (!value.isArray()) {
        wrongType(key, what, value, "a list");
    }
    return value.toArray();
}

std::optional<QString> presentText(const QJsonObject& object, const QString& key, const QString& what)
{
    const auto value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        wrongType(key, what, value, "text");
    }
    return value.toString();
}

std::optional<double> presentNumber(const QJsonObject& object, const QString& key, const QString& what)
{
    const auto value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isDouble()) {
        wrongType(key, what, value, "a number");
    }
    return value.toDouble();
}

qint64 truncatedInteger(double number)
{
    // Past the qint64 range the conversion would be undefined.
    constexpr double kLimit = 9.2e18;
    if (std::isnan(number)) {
        return 0;
    }
    return static_cast<qint64>(std::trunc(std::clamp(number, -kLimit, kLimit)));
}

} // namespace ostrel
