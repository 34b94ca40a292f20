#pragma once

#include <QString>

namespace ostrel::bench {

// The key of the benchmark databases; they hold generated mail only.
inline const QString kBenchDatabaseKey = QStringLiteral("YmVuY2htYXJrLWtleS1ub3QtYS1zZWNyZXQtYXQtYWxsLQ");

} // namespace ostrel::bench
