#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace ostrel {

class ElidedLabel;
class MailBodyView;

// One message of a conversation: a header that opens and closes it and,
// while open, its attachments and body. The body is fetched (and the
// message marked read) the first time the section is open.
class ThreadSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBodyIndent = 40;
    static constexpr int kMaxBodyWidth = 660;

    ThreadSection(InboxContext context, StoredMessage message, bool expanded, QWidget* parent = nullptr);
    ~ThreadSection() override;

    bool isExpanded() const { return m_expanded; }
    void toggle();
    bool hasOpened() const { return m_opened; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setExpanded(bool expanded);
    QCoro::Task<void> open();

    InboxContext m_context;
    StoredMessage m_message;
    QWidget* m_header;
    ElidedLabel* m_preview;
    QLabel* m_chevron;
    QWidget* m_content;
    QStackedWidget* m_bodyStack;
    MailBodyView* m_body;
    bool m_expanded = false;
    bool m_opened = false;
    TaskScope m_scope;
};

} // namespace ostrel
