#pragma once

#include "features/mail/domain/mail_attachment.h"

#include <QList>
#include <QString>

// What the crash writer writes and the crash test checks: each operation
// leaves a trace that shows whether it was done only in part.
namespace ostrel::store_crash {

inline const QString kKey = QStringLiteral("Y3Jhc2gtdGVzdC1rZXktbm90LWEtcmVhbC1vbmUtISEh");
inline const QString kAccountA = QStringLiteral("ann@example.com");
inline const QString kAccountB = QStringLiteral("bob@example.org");

// Every message is filed at most once, into a folder of its own.
inline QString folderOf(const QString& remoteId)
{
    return QStringLiteral("F-") + remoteId;
}

// A message's attachments always come in a pair of one generation.
inline QList<MailAttachment> attachmentPair(int generation)
{
    const auto prefix = QStringLiteral("g%1-").arg(generation);
    return {{prefix + QLatin1Char('a'), prefix + QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), 10},
        {prefix + QLatin1Char('b'), prefix + QStringLiteral("b.txt"), std::nullopt, 20}};
}

} // namespace ostrel::store_crash
