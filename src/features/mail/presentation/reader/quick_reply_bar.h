#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QWidget>

class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace ostrel {

// A reply field under the reading pane: one to four lines, sent with the
// button or Enter (Shift+Enter starts a new line). The reply goes out through
// the controller; without a connection it waits in the outbox.
class QuickReplyBar : public QWidget {
public:
    static constexpr int kMaxLines = 4;

    QuickReplyBar(InboxContext context, StoredMessage message, QWidget* parent = nullptr);
    ~QuickReplyBar() override;

    QPlainTextEdit* field() const { return m_field; }
    QToolButton* sendButton() const { return m_send; }
    bool isSending() const { return m_sending; }
    void send();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> sendReply(QString text);
    void setSending(bool sending);
    void fitLines();

    InboxContext m_context;
    StoredMessage m_message;
    QPlainTextEdit* m_field;
    QStackedWidget* m_sendFace;
    QToolButton* m_send;
    bool m_sending = false;
    TaskScope m_scope;
};

} // namespace ostrel
