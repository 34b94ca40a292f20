#pragma once

#include "core/db/app_database.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ostrel::testing {

inline const QString kTestKey = QStringLiteral("Zm9yLXRlc3RzLW9ubHktbm90LWEtcmVhbC1rZXktISE");

// A directory of its own for one database file, removed afterwards.
class TempDatabase {
public:
    QString path() const { return QDir(m_directory.path()).filePath(QStringLiteral("data/mail.db")); }

    std::shared_ptr<AppDatabase> open(const QString& key = kTestKey) const { return AppDatabase::open(key, path()); }

    QByteArray bytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_directory;
};

} // namespace ostrel::testing
