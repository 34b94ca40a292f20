#include "features/composer/presentation/send_questions.h"

#include "features/composer/domain/send_check.h"

#include <QFileInfo>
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

QCoro::Task<bool> confirmSending(QPointer<QWidget> parent, LocalDraft draft, std::optional<QString> providerType)
{
    if (draft.attachmentPaths.isEmpty() && mentionsAnAttachment(draft.body)) {
        if (!parent) {
            co_return false;
        }
        const bool anyway = co_await askToConfirm(parent, missingAttachmentQuestion());
        if (!anyway) {
            co_return false;
        }
    }
    qint64 attachmentBytes = 0;
    for (const QString& path : std::as_const(draft.attachmentPaths)) {
        attachmentBytes += QFileInfo(path).size();
    }
    const auto limit = providerType ? sizeLimitOf(*providerType) : std::nullopt;
    const qint64 size = encodedSize(draft.body, attachmentBytes);
    if (!limit || size <= *limit) {
        co_return true;
    }
    if (!parent) {
        co_return false;
    }
    const bool anyway = co_await askToConfirm(parent, oversizeQuestion(size, draft.accountId, *limit));
    co_return anyway;
}

} // namespace ostrel
