#pragma once

#include "core/async/task_scope.h"
#include "core/theme/confirmation_prompt.h"
#include "features/mail/domain/mail_attachment.h"
#include "features/mail/domain/stored_message.h"
#include "features/mail/presentation/engine/attachment_files.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QSet>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace ostrel {

class AttachmentChip;

// The attachments of one message as chips that flow in rows. A click saves
// the file, marked as downloaded, and opens it with the system's default
// application; a program or script is never opened: a warning naming its
// kind offers only to save it where the user chooses. Nothing shows while
// the list is fetched or when the message has none.
class AttachmentChips : public QWidget {
public:
    AttachmentChips(InboxContext context, StoredMessage message, QWidget* parent = nullptr);
    ~AttachmentChips() override;

    QList<AttachmentChip*> chips() const;
    bool isDownloading(const QString& attachmentId) const { return m_downloading.contains(attachmentId); }

private:
    QCoro::Task<void> load();
    QCoro::Task<void> download(MailAttachment attachment);
    QCoro::Task<void> open(FetchedAttachment attachment);
    QCoro::Task<void> offerToSave(FetchedAttachment attachment);
    void showChips(const QList<MailAttachment>& attachments);
    void setDownloading(const QString& attachmentId, bool downloading);

    InboxContext m_context;
    StoredMessage m_message;
    QSet<QString> m_downloading;
    TaskScope m_scope;
};

// The warning before a program or script is saved: it names the file and
// its kind, and offers only to save it.
Confirmation runnableAttachmentWarning(const QString& fileName, const QString& kind);

// One attachment: a file icon (a ring while it downloads), its name and size.
class AttachmentChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 224;

    AttachmentChip(const MailAttachment& attachment, QWidget* parent = nullptr);
    const MailAttachment& attachment() const { return m_attachment; }
    void setDownloading(bool downloading);
    bool isDownloading() const { return m_downloading; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    MailAttachment m_attachment;
    // The file icon, or the ring while downloading.
    QStackedLayout* m_face;
    bool m_downloading = false;
    bool m_hovered = false;
};

} // namespace ostrel
