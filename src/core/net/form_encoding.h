#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ostrel {

// application/x-www-form-urlencoded as HTML forms write it: UTF-8, space as
// "+", everything but letters, digits and "*-._" percent-encoded, fields in
// the given order.
QByteArray encodeForm(const QList<QPair<QString, QString>>& fields);

} // namespace ostrel
