#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/reader/reader_actions.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QWidget>

class QStackedWidget;

namespace ostrel {

class MailBodyView;

// One message read on its own: the action bar, the subject, the sender with
// the date, the body (fetched once, which marks the message read) and the
// attachments.
class ReaderContent : public QWidget {
    Q_OBJECT
public:
    ReaderContent(InboxContext context, StoredMessage message, const ReaderActions& actions,
                  QWidget* parent = nullptr);
    ~ReaderContent() override;

    MailBodyView* body() const { return m_body; }
    bool isBodyShown() const;

private:
    QCoro::Task<void> open();

    InboxContext m_context;
    StoredMessage m_message;
    QStackedWidget* m_bodyStack;
    MailBodyView* m_body;
    TaskScope m_scope;
};

// The sender's name: the display name, or the address without one.
QString senderName(const StoredMessage& message);

} // namespace ostrel
