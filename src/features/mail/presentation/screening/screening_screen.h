#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/engine/mail_state.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace ostrel {

class SenderCard;

// "Screening": a card for every message waiting for a decision, newest
// first, across all accounts. Each decision shows a lasting notice whose
// "Undo" takes back exactly that decision.
class ScreeningScreen : public QWidget {
    Q_OBJECT
public:
    explicit ScreeningScreen(InboxContext context, QWidget* parent = nullptr);

    QList<SenderCard*> cards() const;
    // The line shown when no sender waits.
    QLabel* emptyLine() const { return m_emptyLine; }

private:
    void showState(const MailState& state);
    SenderCard* makeCard(const StoredMessage& message);
    // One decision; the controller saves it even when the screen goes away
    // meanwhile, only the notice needs the screen.
    QCoro::Task<void> decide(StoredMessage message, bool accept, bool wholeDomain);
    void showDecisionNotice(const StoredMessage& message, const SenderRule& rule);

    InboxContext m_context;
    QStackedWidget* m_body;
    QScrollArea* m_scroll;
    QWidget* m_cardColumn = nullptr;
    QLabel* m_emptyLine;
    TaskScope m_scope;
};

} // namespace ostrel
