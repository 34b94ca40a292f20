/*
 * Shows the stored drafts on one of three stacked pages: a progress ring, a line for an empty
 * list, or the list. Signals from the list start tasks in m_scope that delete or resend through
 * the mail controller and then reload, so the rows are read again from the store and not edited in
 * place. Each load holds a ticket, and only the latest may fill the page.
 */
#include "features/composer/presentation/drafts_screen.h"

#include "core/async/rethrow_if_disposed.h"
#include "core/theme/progress_ring.h"
#include "core/theme/theme_widgets.h"
#include "features/composer/presentation/composer_sheet.h"
#include "features/composer/presentation/drafts_list_view.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kRingSize = 28;

enum Page { kLoadingPage = 0, kEmptyPage = 1, kListPage = 2 };

} // namespace

DraftsScreen::DraftsScreen(
    std::shared_ptr<MailController> mail, std::shared_ptr<MailQueries> queries, std::shared_ptr<const Clock> clock,
    OpenDraft openDraft, QWidget* parent)
    : QWidget(parent)
    , m_mail(std::move(mail))
    , m_queries(std::move(queries))
    , m_clock(std::move(clock))
    , m_openDraft(std::move(openDraft))
    , m_body(new QStackedWidget)
    , m_list(new DraftsListView)
    , m_emptyLine(mutedLine(QStringLiteral("Nothing here. Anything you write and set aside lands in Drafts; anything "
                                           "sent without a connection waits in the Outbox and goes automatically.")))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pageTitleBar(QStringLiteral("Drafts")));
    // Inserted in the order of their numbers: a stacked widget appends a page whose index is past
    // its end, so another order would break the Page values.
    m_body->insertWidget(kLoadingPage, centredProgressRing(kRingSize));
    m_body->insertWidget(kEmptyPage, centredIn(m_emptyLine));
    m_body->insertWidget(kListPage, m_list);
    column->addWidget(m_body, 1);
    connect(m_list, &DraftsListView::draftClicked, this, &DraftsScreen::open);
    connect(m_list, &DraftsListView::deleteClicked, this,
        [this](const LocalDraft& draft) { m_scope.start(remove(draft)); });
    connect(m_list, &DraftsListView::heldActionClicked, this, &DraftsScreen::act);
    // An empty value reports no attempt and is passed over.
    m_mail->sendReports().watch(this, [this](const std::optional<SendReport>& report) {
        if (report) {
            reload();
        }
    });
    // Comes last because it switches pages, which must already be in the stack.
    reload();
}

DraftsScreen::~DraftsScreen()
{
    // Disposed here, while the members that the running tasks use still exist.
    m_scope.dispose();
}

DraftsScreen::Content DraftsScreen::content() const
{
    switch (m_body->currentIndex()) {
    case kLoadingPage:
        return Content::loading;
    case kEmptyPage:
        return Content::empty;
    default:
        return Content::list;
    }
}

void DraftsScreen::reload()
{
    // The ring is set before the load starts; the other way round, a load that finished at once
    // would have its result covered by the ring.
    m_body->setCurrentIndex(kLoadingPage);
    m_scope.start(load(m_loads.next()));
}

QCoro::Task<void> DraftsScreen::load(int ticket)
{
    QList<LocalDraft> drafts;
    try {
        co_await m_scope.within(m_mail->ensureRestored());
        drafts = co_await m_scope.within(m_queries->allDrafts());
    } catch (const std::exception&) {
        // Whatever is rethrown here leaves the coroutine before the widgets are touched. Other
        // failures go on with `drafts` still empty.
        rethrowIfDisposed();
        // A failed load reads as an empty list.
    }
    // When two reloads overlap, the first may finish last; its result is then dropped and the
    // second one's stays.
    if (m_loads.isLatest(ticket)) {
        showDrafts(drafts);
    }
}

void DraftsScreen::showDrafts(const QList<LocalDraft>& drafts)
{
    m_list->showDrafts(drafts, m_clock->now());
    m_body->setCurrentIndex(drafts.isEmpty() ? kEmptyPage : kListPage);
}

// The draft is taken by value, as the coroutine goes on after the signal's reference is gone.
QCoro::Task<void> DraftsScreen::remove(LocalDraft draft)
{
    // Deleted at once, outbox entries too (they are then never sent); a
    // failed delete leaves the list as it is.
    co_await m_scope.within(m_mail->deleteEditorDraft(draft.accountId, draft.id));
    reload();
}

QCoro::Task<void> DraftsScreen::sendAgain(LocalDraft draft)
{
    co_await m_scope.within(m_mail->sendAgain(std::move(draft)));
    reload();
}

void DraftsScreen::act(const LocalDraft& draft, HeldAction action)
{
    switch (action) {
    case HeldAction::edit:
        open(draft);
        return;
    // Both send the same message again; they differ only in the label and in the status that
    // offers them.
    case HeldAction::tryAgain:
    case HeldAction::sendAnyway:
        m_scope.start(sendAgain(draft));
        return;
    case HeldAction::discard:
        m_scope.start(remove(draft));
        return;
    }
}

void DraftsScreen::open(const LocalDraft& draft)
{
    // The opener may return null, and then there is nothing to wait for. By the time the sheet
    // says closed, its save is on the way to the store, so this reload sees it.
    if (auto* sheet = m_openDraft(draft)) {
        connect(sheet, &ComposerSheet::closed, this, &DraftsScreen::reload);
    }
}

} // namespace ostrel
