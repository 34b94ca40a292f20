#pragma once

#include "core/async/clock.h"
#include "core/async/latest_only.h"
#include "core/async/task_scope.h"
#include "features/composer/presentation/drafts_list_model.h"
#include "features/mail/domain/local_draft.h"
#include "features/mail/presentation/engine/mail_controller.h"
#include "features/mail/presentation/engine/mail_queries.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;

namespace ostrel {

class ComposerSheet;
class DraftsListView;

// "/drafts": every stored draft of every account, the outbox first, each
// reopened in the compose window or deleted from here; an outbox entry held
// for the user is sent again or discarded from its row. The list is loaded
// when the screen opens, after each change made here, after a reopened
// draft's compose window closes and whenever an attempt to send ends.
class DraftsScreen : public QWidget {
    Q_OBJECT
public:
    // Opens the compose window on a stored draft.
    using OpenDraft = std::function<ComposerSheet*(const LocalDraft& draft)>;

    enum class Content { loading, empty, list };

    DraftsScreen(std::shared_ptr<MailController> mail, std::shared_ptr<MailQueries> queries,
        std::shared_ptr<const Clock> clock, OpenDraft openDraft, QWidget* parent = nullptr);
    ~DraftsScreen() override;

    Content content() const;
    DraftsListView* list() const { return m_list; }
    QLabel* emptyLine() const { return m_emptyLine; }

    void reload();

private:
    QCoro::Task<void> load(int ticket);
    QCoro::Task<void> remove(LocalDraft draft);
    QCoro::Task<void> sendAgain(LocalDraft draft);
    void act(const LocalDraft& draft, HeldAction action);
    void open(const LocalDraft& draft);
    void showDrafts(const QList<LocalDraft>& drafts);

    std::shared_ptr<MailController> m_mail;
    std::shared_ptr<MailQueries> m_queries;
    std::shared_ptr<const Clock> m_clock;
    OpenDraft m_openDraft;
    QStackedWidget* m_body;
    DraftsListView* m_list;
    QLabel* m_emptyLine;
    LatestOnly m_loads;
    TaskScope m_scope;
};

} // namespace ostrel
