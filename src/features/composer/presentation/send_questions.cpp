#include "features/composer/presentation/send_questions.h"

#include <QtMath>

namespace ostrel {

Confirmation missingAttachmentQuestion()
{
    return Confirmation {
        .title = QStringLiteral("Send without an attachment?"),
        .text = QStringLiteral("The message mentions an attachment, but nothing is attached."),
        .confirmLabel = QStringLiteral("Send anyway"),
    };
}

Confirmation oversizeQuestion(qint64 size, const QString& account, qint64 limit)
{
    constexpr double kMegabyte = 1024.0 * 1024.0;
    return Confirmation {
        .title = QStringLiteral("Send a message this large?"),
        .text = QStringLiteral("With its attachments the message comes to about %1 MB, and %2 takes at most %3 MB: "
                               "it will probably be refused.")
                    .arg(qCeil(size / kMegabyte))
                    .arg(account)
                    .arg(qRound(limit / kMegabyte)),
        .confirmLabel = QStringLiteral("Send anyway"),
    };
}

} // namespace ostrel
