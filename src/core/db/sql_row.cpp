/*
 * Reads a column as the type the caller expects and raises DatabaseException when it holds
 * another. The required reads, text and integer, build on their optional forms, which check the
 * type, and add only the refusal of NULL.
 */
#include "core/db/sql_row.h"

#include "core/errors/database_exception.h"

namespace ostrel {
namespace {

[[noreturn]] void wrongKind(int column, const char* expected)
{
    throw DatabaseException(0, QStringLiteral("Column %1 of the result does not hold %2.")
                                   .arg(column)
                                   .arg(QLatin1String(expected)));
}

} // namespace

std::optional<QString> SqlRow::optionalText(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    const auto* text = std::get_if<QString>(&value(column));
    if (text == nullptr) {
        wrongKind(column, "text");
    }
    return *text;
}

QString SqlRow::text(int column) const
{
    auto result = optionalText(column);
    // A value of another type has already thrown inside optionalText, so an empty result here
    // means the column was NULL.
    if (!result) {
        wrongKind(column, "text");
    }
    return *std::move(result);
}

std::optional<qint64> SqlRow::optionalInteger(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    const auto* number = std::get_if<qint64>(&value(column));
    if (number == nullptr) {
        wrongKind(column, "an integer");
    }
    return *number;
}

qint64 SqlRow::integer(int column) const
{
    const auto result = optionalInteger(column);
    if (!result) {
        wrongKind(column, "an integer");
    }
    return *result;
}

} // namespace ostrel
