#pragma once

#include "core/db/sql_row.h"
#include "core/db/sql_value.h"
#include "features/mail/domain/stored_message.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrel::message_columns {

// The SELECT list that messageFrom() reads, qualified with the table name so
// it also serves joins.
QString selectList();
StoredMessage messageFrom(const SqlRow& row);

// Date-times are stored as whole seconds since the epoch (fractions dropped)
// and read back as local date-times.
SqlValue epochSeconds(const std::optional<QDateTime>& dateTime);
std::optional<QDateTime> localDateTime(const std::optional<qint64>& epochSeconds);

} // namespace ostrel::message_columns
