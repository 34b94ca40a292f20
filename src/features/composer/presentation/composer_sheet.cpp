/*
 * Runs the compose window: fills the form from a stored draft, a reply seed or nothing, keeps the
 * text saved while it is edited, and ends in a queued message, a stored draft or a deletion. User
 * input reaches the sheet through signals connected once, while mail, session and assistant state
 * come in through watchers that repaint their part of the form. Work that has to wait runs as
 * coroutines started on m_scope, except what must outlive the sheet, which is started detached on
 * the parent window. The flags m_sending and m_closed decide whether autosave and closing may
 * still write to the store. One id, m_draftId, runs through saving, queueing, undo and the send
 * report, so they all speak of the same message.
 */
#include "features/composer/presentation/composer_sheet.h"

#include "core/async/qt_timer.h"
#include "core/async/rethrow_if_disposed.h"
#include "core/async/start_detached.h"
#include "core/errors/error_text.h"
#include "core/theme/elided_label.h"
#include "core/theme/flow_layout.h"
#include "core/theme/message_bar.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_menu.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/progress_ring.h"
#include "features/composer/presentation/ai_target.h"
#include "features/composer/presentation/attachment_path_chip.h"
#include "features/composer/presentation/composer_form.h"
#include "features/composer/presentation/new_writing_action_dialog.h"
#include "features/composer/presentation/send_questions.h"
#include "features/mail/domain/draft_composer.h"
#include "features/mail/domain/draft_delivery_statuses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace ostrel {

namespace {

// The AI help signs in to the hosted service through the platform session.
WritingAssistant::Dependencies assistantDependencies(const ComposerSheet::Dependencies& window)
{
    // Works on a copy, so only the hosted access differs from what the window was given. The
    // closures hold the session by value because they are called long after this function and its
    // argument are gone, and they read the sign-in state at each call, so signing in later takes
    // effect without a new sheet.
    auto dependencies = window.ai;
    const auto session = window.session;
    dependencies.hosted = WritingAssistant::HostedAccess {
        .isSignedIn = [session] { return session->state().value().isSignedIn(); },
        .accessToken = [session] { return session->intelligenceAccessToken(); },
        .refreshAccount = [session] { return session->refreshAccount(); },
    };
    return dependencies;
}

// These ids tie writingActionEntries to chooseWritingAction: the prefix names the list and the
// number after it is the index in that list, so "custom:2" is the third custom action. A change to
// a prefix needs both methods to go on using the constant.
const QString kNewActionId = QStringLiteral("new");
const QString kBuiltInPrefix = QStringLiteral("builtin:");
const QString kCustomPrefix = QStringLiteral("custom:");

// What closing without sending leaves in the store.
struct CloseStep {
    // Set when the form holds something and a sender is known. With both fields empty,
    // storeOnClose finishes without touching the store.
    std::optional<LocalDraft> save;
    // The draft the window was opened from, when everything was cleared.
    std::optional<LocalDraft> remove;
};

// Takes its arguments by value and uses nothing of the sheet, so the store calls can finish after
// the sheet has been closed and deleted.
QCoro::Task<void> storeOnClose(std::shared_ptr<MailController> mail, CloseStep step)
{
    if (step.remove) {
        co_await mail->deleteEditorDraft(step.remove->accountId, step.remove->id);
    }
    if (step.save) {
        co_await mail->saveEditorDraft(*step.save);
    }
}

// Undo of a queued send; once the message is being sent or went out there
// is nothing left to take back, and the window says so.
QCoro::Task<void> takeBack(QPointer<QWidget> window, std::shared_ptr<MailController> mail, QString sender,
                           QString draftId)
{
    // The window may be destroyed during this wait. The QPointer turns null in that case, so it is
    // tested after the wait and not before.
    const bool takenBack = co_await mail->cancelSend(sender, draftId);
    if (!takenBack && window) {
        showMessageBar(window, QStringLiteral("Already sent"));
    }
}

// Fills in real timers when the caller supplied none. It has to run inside the initializer of
// m_deps, because m_autosave dereferences the timer factory while the sheet is still being
// constructed.
ComposerSheet::Dependencies withQtTimers(ComposerSheet::Dependencies dependencies)
{
    if (!dependencies.timers) {
        dependencies.timers = std::make_shared<QtTimerFactory>();
    }
    return dependencies;
}

// Why `path` cannot go with a message, if it cannot: a folder would arrive
// as an attachment nobody can open, an unreadable file not at all.
std::optional<QString> whyNotAttachable(const QString& path)
{
    // The folder test comes first, since a folder would otherwise fail the isFile test and get the
    // vaguer message. A path that does not exist is neither folder nor file and ends up as "cannot
    // be read".
    const QFileInfo file(path);
    if (file.isDir()) {
        return QStringLiteral("%1 is a folder: attach the files in it.").arg(file.fileName());
    }
    if (!file.isFile() || !file.isReadable()) {
        return QStringLiteral("%1 cannot be read.").arg(file.fileName());
    }
    return std::nullopt;
}

// Keeps just the entries that name a file on this machine. A drag holding one file and one web
// address yields one path, and a drag without urls yields an empty list, which both drag handlers
// take as nothing to attach.
QStringList localFiles(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

QString firstLine(const QString& text)
{
    return text.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

// Puts the sheet on the top-level window that contains the given widget, so a caller may pass any
// widget inside that window.
ComposerSheet* ComposerSheet::open(
    QWidget* window, Dependencies dependencies, std::optional<LocalDraft> draft, std::optional<ReplySeed> seed)
{
    return new ComposerSheet(window->window(), std::move(dependencies), std::move(draft), std::move(seed));
}

// m_draftId and m_autosave read m_draft and m_deps during initialization, so those two must be
// declared before them in the class. A reopened draft keeps its id; a new message gets one from
// the clock, for instance "d-1700000000000000" for that many microseconds.
ComposerSheet::ComposerSheet(
    QWidget* window, Dependencies dependencies, std::optional<LocalDraft> draft, std::optional<ReplySeed> seed)
    : BottomSheet(window)
    , m_deps(withQtTimers(std::move(dependencies)))
    , m_draft(std::move(draft))
    , m_seed(std::move(seed))
    , m_draftId(
          m_draft ? m_draft->id : QStringLiteral("d-") + QString::number(m_deps.clock->microsecondsSinceEpoch()))
    , m_form(new ComposerForm)
    , m_assistant(new WritingAssistant(
          assistantDependencies(m_deps), [this](const auto& error) { setError(error); }, this))
    , m_autosave(m_scope, *m_deps.timers, kSaveWhenQuiet, kSaveAtLeastEvery, [this] { autosave(); })
{
    setObjectName(QStringLiteral("composerSheet"));
    setAcceptDrops(true);
    // Dropped files become attachments wherever they land on the sheet, so
    // the fields do not take them as text.
    for (QWidget* field : {static_cast<QWidget*>(m_form->to()), static_cast<QWidget*>(m_form->cc()),
             static_cast<QWidget*>(m_form->bcc()), static_cast<QWidget*>(m_form->subject()),
             static_cast<QWidget*>(m_form->body()), m_form->body()->viewport()}) {
        field->setAcceptDrops(false);
    }

    setContent(m_form);

    // Filling comes before connecting: the setText calls would otherwise raise textChanged and
    // count as edits, scheduling a save of a message nobody has touched.
    fill();
    connectControls();
    m_assistant->state().watch(this, [this](const WritingAssistantState& state) { showAssistant(state); });
    m_deps.session->state().watch(this, [this](const SessionState&) { showCredits(); });
    showCredits();
    updateControls();

    m_deps.mail->state().watch(this, [this](const MailState& state) { showSenders(state.accounts); });
    showSenders(m_deps.mail->state().value().accounts);
    m_scope.start(loadCustomActions());

    slideUp();
    // A reply or a reopened draft puts the cursor at the top of the body, above any quoted text; a
    // new message starts at the recipient.
    if (m_seed || m_draft) {
        m_form->body()->setFocus();
        m_form->body()->moveCursor(QTextCursor::Start);
    } else {
        m_form->to()->setFocus();
    }
}

ComposerSheet::~ComposerSheet()
{
    // The scope is disposed first, while the members its coroutines use are all still in place.
    m_scope.dispose();
    // Aborting a running request may report back at once: the form it
    // reports to must still be there.
    delete m_assistant;
}

void ComposerSheet::fill()
{
    // A draft wins over a seed when both are given, and with neither the fields start blank. The
    // seed still sets the title below, so a draft opened with a reply seed is headed "Reply".
    const ComposerFields start = m_draft ? fieldsFromDraft(*m_draft)
        : m_seed                         ? fieldsFromSeed(*m_seed)
                                         : ComposerFields {};
    m_form->to()->setText(start.to);
    m_form->cc()->setText(start.cc);
    m_form->bcc()->setText(start.bcc);
    m_form->subject()->setText(start.subject);
    m_form->body()->setPlainText(start.body);
    // Row and button are opposites: a filled Cc shows its row and hides the button, an empty one
    // does the reverse. Bcc follows the same rule.
    m_form->ccRow()->setVisible(!start.cc.isEmpty());
    m_form->ccButton()->setVisible(start.cc.isEmpty());
    m_form->bccRow()->setVisible(!start.bcc.isEmpty());
    m_form->bccButton()->setVisible(start.bcc.isEmpty());
    m_form->includeSignature()->setChecked(m_draft ? m_draft->includeSignature : true);
    if (m_draft) {
        m_attachmentPaths = m_draft->attachmentPaths;
    }
    showAttachments();
    const bool forward = m_seed && m_seed->kind == DraftKind::forward;
    m_form->title()->setText(forward ? QStringLiteral("Forward")
            : m_seed                 ? QStringLiteral("Reply")
                                     : QStringLiteral("New message"));
}

void ComposerSheet::connectControls()
{
    connect(m_form->closeButton(), &QToolButton::clicked, this, &ComposerSheet::dismissRequested);
    connect(m_form->ccButton(), &QPushButton::clicked, this, [this] {
        m_form->ccButton()->hide();
        m_form->ccRow()->show();
        m_form->cc()->setFocus();
    });
    connect(m_form->bccButton(), &QPushButton::clicked, this, [this] {
        m_form->bccButton()->hide();
        m_form->bccRow()->show();
        m_form->bcc()->setFocus();
    });
    // QComboBox emits activated just for a choice by the user, so the list rebuilt in showSenders
    // does not come through here and does not count as an edit.
    connect(m_form->from(), &QComboBox::activated, this, [this](int index) {
        m_scope.start(chooseSender(m_form->from()->itemText(index)));
        m_autosave.changed();
    });
    const auto changed = [this] { m_autosave.changed(); };
    for (QLineEdit* field : {m_form->to(), m_form->cc(), m_form->bcc(), m_form->subject()}) {
        connect(field, &QLineEdit::textChanged, this, changed);
    }
    connect(m_form->body(), &QPlainTextEdit::textChanged, this, changed);
    connect(m_form->includeSignature(), &QCheckBox::toggled, this, changed);
    connect(m_form->improve(), &QPushButton::clicked, this, [this] { m_assistant->improveWriting(markAiTarget()); });
    connect(m_form->writingActions(), &QToolButton::clicked, this, [this] {
        const QPoint below = m_form->writingActions()->mapToGlobal(QPoint(0, m_form->writingActions()->height()));
        m_scope.start(chooseFromWritingActions(below));
    });
    connect(m_form->cancelAi(), &QPushButton::clicked, this, [this] { m_assistant->cancel(); });
    connect(m_form->attach(), &QToolButton::clicked, this, &ComposerSheet::pickAttachments);
    connect(m_form->send(), &QPushButton::clicked, this, &ComposerSheet::send);
    // Return is the main key and Enter the one on the number pad; Qt treats them as different
    // keys, so each gets a shortcut.
    for (const auto keys : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        auto* sendKeys = new QShortcut(QKeySequence(keys), this);
        sendKeys->setContext(Qt::WidgetWithChildrenShortcut);
        connect(sendKeys, &QShortcut::activated, this, [this] {
            // A disabled button does not stop a shortcut. Without this test the keys could start a
            // second send while the first is still running.
            if (m_form->send()->isEnabled()) {
                send();
            }
        });
    }
    // The suggestion goes to the place marked when the assistant was started, not to wherever the
    // cursor is now. It is read before clearSuggestion, which would take the text away.
    connect(m_form->useSuggestion(), &QPushButton::clicked, this, [this] {
        if (!m_aiTarget.isNull()) {
            replaceAiTarget(m_aiTarget, m_assistant->state().value().suggestion);
        }
        m_assistant->clearSuggestion();
    });
    connect(m_form->keepMine(), &QPushButton::clicked, this, [this] { m_assistant->clearSuggestion(); });
}

// Runs on every mail state change, so it leaves at once when the list is the one already shown.
// Otherwise rebuilding would disturb the From box for changes that have nothing to do with
// accounts.
void ComposerSheet::showSenders(const QStringList& accounts)
{
    QComboBox* from = m_form->from();
    QStringList listed;
    for (int i = 0; i < from->count(); ++i) {
        listed.append(from->itemText(i));
    }
    if (listed == accounts) {
        return;
    }
    // The mailboxes came or went: the fields keep what was typed, and the
    // sender stays unless its mailbox is gone.
    const auto sender = senderAmong(accounts, m_sender, m_draft, m_seed);
    {
        const QSignalBlocker quiet(from);
        from->clear();
        from->addItems(accounts);
        // An index of -1 leaves the box without a selection, which matches m_sender being reset
        // below.
        from->setCurrentIndex(sender ? static_cast<int>(accounts.indexOf(*sender)) : -1);
    }
    m_form->fromRow()->setVisible(accounts.size() > 1);
    if (!sender) {
        m_sender.reset();
        updateControls();
    } else if (sender != m_sender) {
        m_scope.start(chooseSender(*sender));
    }
}

// Sender and signature change together, after the lookup has ended. If the user picks A and then
// B, and the answer for A arrives last, the box reads B by then and the result for A is dropped.
QCoro::Task<void> ComposerSheet::chooseSender(QString account)
{
    std::optional<QString> signature;
    try {
        signature = co_await m_scope.within(m_deps.queries->signatureOf(account));
    } catch (const std::exception&) {
        rethrowIfDisposed();
        // Without its signature the account still sends.
    }
    // A later choice in the From list wins over this one.
    if (m_form->from()->currentText() != account) {
        co_return;
    }
    m_sender = account;
    m_signature = signature;
    showSignature();
    updateControls();
}

// Signed out, the menu keeps to the built-in actions and those created here; a failed load does
// the same without an error. On success the fetched list leads: with A and B fetched and C saved
// meanwhile the result is A, B, C, and C is not doubled if the fetch already had it.
QCoro::Task<void> ComposerSheet::loadCustomActions()
{
    if (!m_deps.actions->isSignedIn()) {
        co_return;
    }
    QList<ComposeActionSpec> actions;
    try {
        actions = co_await m_scope.within(m_deps.actions->composeActions());
    } catch (const std::exception&) {
        rethrowIfDisposed();
        co_return;
    }
    // Actions saved from this window while the list was on its way stay.
    for (const auto& saved : std::as_const(m_customActions)) {
        if (!actions.contains(saved)) {
            actions.append(saved);
        }
    }
    m_customActions = actions;
}

QList<MenuEntry> ComposerSheet::writingActionEntries() const
{
    QList<MenuEntry> entries;
    const auto& builtIn = builtInComposeActions();
    for (int i = 0; i < builtIn.size(); ++i) {
        entries.append(MenuEntry {.id = kBuiltInPrefix + QString::number(i), .label = builtIn.at(i).name});
    }
    if (!m_customActions.isEmpty()) {
        entries.append(MenuEntry::separator());
        for (int i = 0; i < m_customActions.size(); ++i) {
            entries.append(MenuEntry {.id = kCustomPrefix + QString::number(i), .label = m_customActions.at(i).name});
        }
    }
    entries.append(MenuEntry::separator());
    entries.append(
        MenuEntry {.id = kNewActionId, .label = QStringLiteral("New action…"), .icon = QStringLiteral("plus")});
    return entries;
}

QCoro::Task<void> ComposerSheet::chooseFromWritingActions(QPoint at)
{
    const auto chosen = co_await m_scope.within(showOstrelContextMenu(this, at, writingActionEntries()));
    if (chosen) {
        chooseWritingAction(*chosen);
    }
}

void ComposerSheet::chooseWritingAction(const QString& id)
{
    if (id == kNewActionId) {
        openNewActionDialog();
        return;
    }
    const bool builtIn = id.startsWith(kBuiltInPrefix);
    const auto& actions = builtIn ? builtInComposeActions() : m_customActions;
    // Cuts off the prefix that matched and reads the rest as the index: "builtin:0" leaves "0".
    // The range test after it drops an index that no longer fits its list.
    const int index = id.mid((builtIn ? kBuiltInPrefix : kCustomPrefix).size()).toInt();
    if (index >= 0 && index < actions.size()) {
        const ComposeActionSpec& action = actions.at(index);
        m_assistant->runAction(action.name, action.instruction, markAiTarget());
    }
}

// Call this just as a run starts. It remembers the part of the body the assistant works on, for
// useSuggestion to replace later, and returns the same part as plain text. For a reply the quoted
// text is passed along so the target can be told from it.
QString ComposerSheet::markAiTarget()
{
    m_aiTarget = aiTargetIn(*m_form->body(), m_seed ? m_seed->quoted : QString());
    return plainTextOf(m_aiTarget);
}

void ComposerSheet::openNewActionDialog()
{
    if (m_customActions.size() >= kMaxCustomActions) {
        setError(QStringLiteral("You can save up to 10 custom actions."));
        return;
    }
    // The closure holds its own handle to the action library instead of the sheet, so creating an
    // action does not depend on this object.
    auto create = [library = m_deps.actions](QString name, QString instruction) {
        return library->createComposeAction(std::move(name), std::move(instruction));
    };
    auto* dialog = new NewWritingActionDialog(std::move(create), this);
    m_scope.start(addCreatedAction(dialog));
    Q_EMIT actionDialogOpened(dialog);
}

QCoro::Task<void> ComposerSheet::addCreatedAction(NewWritingActionDialog* dialog)
{
    // An empty outcome means no action was created, and the list stays as it is.
    const auto created = co_await m_scope.within(outcomeOf(dialog));
    if (created) {
        m_customActions.append(*created);
        showMessageBar(parentWidget(), QStringLiteral("Action saved to your account."));
    }
}

void ComposerSheet::pickAttachments()
{
    addAttachments(m_deps.pickFiles(this));
}

// Shared by the file picker and by drops. Files are judged one by one: given a folder Photos and a
// readable a.pdf, a.pdf is attached and the error line names Photos. A call with nothing refused
// clears an earlier error. The same path may be attached twice.
void ComposerSheet::addAttachments(const QStringList& paths)
{
    QStringList refused;
    for (const QString& path : paths) {
        if (path.isEmpty()) {
            continue;
        }
        if (const auto why = whyNotAttachable(path)) {
            refused.append(*why);
        } else {
            m_attachmentPaths.append(path);
        }
    }
    setError(refused.isEmpty() ? std::nullopt : std::optional(refused.join(QLatin1Char(' '))));
    showAttachments();
    m_autosave.changed();
}

// Takes out a single occurrence, so a path attached twice keeps one chip.
void ComposerSheet::removeAttachment(const QString& path)
{
    m_attachmentPaths.removeOne(path);
    showAttachments();
    m_autosave.changed();
}

// Rebuilds the chips from m_attachmentPaths, which is the only record of what is attached. Call it
// after each change to that list. takeAt hands the layout item over to the caller, hence the
// delete.
void ComposerSheet::showAttachments()
{
    // Later: the remove mark that asked for this is still in its click.
    while (auto* item = m_form->chips()->takeAt(0)) {
        item->widget()->deleteLater();
        delete item;
    }
    for (const QString& path : m_attachmentPaths) {
        m_form->chips()->addWidget(new AttachmentPathChip(path, [this, path] { removeAttachment(path); }));
    }
    m_form->chipsRow()->setVisible(!m_attachmentPaths.isEmpty());
}

// A signature of nothing but white space counts as none. Just the row is hidden; the checkbox
// keeps its state, which still goes into the stored draft.
void ComposerSheet::showSignature()
{
    const bool has = m_signature.has_value() && !m_signature->trimmed().isEmpty();
    m_form->signatureRow()->setVisible(has);
    if (has) {
        m_form->signatureText()->setText(QStringLiteral("Include signature · ") + firstLine(stripHtml(*m_signature)));
    }
}

void ComposerSheet::showCredits()
{
    const auto& session = m_deps.session->state().value();
    // Both parts are needed: the balance is read through the account, which may be absent even
    // when signed in.
    const bool known = session.isSignedIn() && session.session.account.has_value();
    m_form->credits()->setVisible(known);
    if (known) {
        m_form->credits()->setText(
            QString::number(session.session.account->creditBalance) + QStringLiteral(" credits"));
    }
}

// Sets every assistant control from the state alone, so it can run in any order and any number of
// times. While busy, the improve button carries the label of the running action and the controls
// that would start another or use the old suggestion are off; cancelling is offered instead.
void ComposerSheet::showAssistant(const WritingAssistantState& state)
{
    m_form->improve()->setText(state.busy ? state.label + QStringLiteral("…") : QStringLiteral("Improve writing"));
    m_form->improve()->setIcon(
        state.busy ? QIcon() : ostrelIcon(QStringLiteral("sparkles"), currentTheme().accent, 16));
    m_form->improveRing()->setVisible(state.busy);
    m_form->cancelAi()->setVisible(state.busy);
    for (QWidget* control : {static_cast<QWidget*>(m_form->improve()), static_cast<QWidget*>(m_form->writingActions()),
             static_cast<QWidget*>(m_form->useSuggestion()), static_cast<QWidget*>(m_form->keepMine())}) {
        control->setEnabled(!state.busy);
    }
    m_form->suggestion()->setText(state.suggestion);
    m_form->suggestionBox()->setVisible(!state.suggestion.isEmpty());
    m_form->creditsUsed()->setVisible(state.creditsUsed.has_value());
    if (state.creditsUsed) {
        m_form->creditsUsed()->setText(QString::number(*state.creditsUsed) + QStringLiteral(" credits used"));
    }
}

// Must be called after each change to m_sending or m_sender. The Send shortcut relies on the
// enabled flag set here.
void ComposerSheet::updateControls()
{
    m_form->attach()->setEnabled(!m_sending);
    m_form->send()->setEnabled(!m_sending && m_sender.has_value());
    m_form->showSending(m_sending);
}

void ComposerSheet::setError(const std::optional<QString>& error)
{
    m_form->error()->setText(error.value_or(QString()));
    m_form->error()->setVisible(error.has_value());
}

ComposerFields ComposerSheet::fields() const
{
    return ComposerFields {
        .to = m_form->to()->text(),
        .cc = m_form->cc()->text(),
        .bcc = m_form->bcc()->text(),
        .subject = m_form->subject()->text(),
        .body = m_form->body()->toPlainText(),
    };
}

// Attachments count as content, so a message with one file and no text is kept on closing.
bool ComposerSheet::isEmpty() const
{
    return isBlank(fields()) && m_attachmentPaths.isEmpty();
}

// Needs m_sender to be set, which both callers check. An entry opened from the outbox keeps that
// status, so closing the window leaves it queued.
LocalDraft ComposerSheet::keptDraft() const
{
    const bool queued = m_draft && m_draft->status == draft_statuses::outbox;
    return storedDraft(*m_sender, queued ? draft_statuses::outbox : draft_statuses::draft);
}

// Called by m_autosave once the edits have gone quiet or have lasted long enough. A form that was
// cleared is not stored either: the last saved copy stays until dismiss removes it.
void ComposerSheet::autosave()
{
    // A reopened outbox entry is stored only when the window closes: stored
    // while it is being edited, it could go out half-changed.
    const bool queued = m_draft && m_draft->status == draft_statuses::outbox;
    if (m_closed || m_sending || !m_sender || queued || isEmpty()) {
        return;
    }
    m_scope.start(saveNow(keptDraft()));
}

QCoro::Task<void> ComposerSheet::saveNow(LocalDraft draft)
{
    if (co_await m_scope.within(m_deps.mail->saveEditorDraft(draft))) {
        // Recorded once the store has accepted the draft, so dismiss knows which copy to delete if
        // the text is cleared later. The call above must not move the draft, as it is still needed
        // here.
        m_savedCopy = std::move(draft);
    }
}

LocalDraft ComposerSheet::storedDraft(const QString& sender, const QString& status) const
{
    return buildEditorDraft(EditorDraftInput {
        .id = m_draftId,
        .sender = sender,
        .status = status,
        .fields = fields(),
        .includeSignature = m_form->includeSignature()->isChecked(),
        .attachmentPaths = m_attachmentPaths,
        .draft = m_draft,
        .seed = m_seed,
        .now = m_deps.clock->now(),
    });
}

// The message is built at this moment, so edits made while a question is open do not reach what is
// sent. m_sending is set before the coroutine starts because the coroutine clears it itself, and
// setting it afterwards could undo that. The failure handler unlocks the form whichever step
// threw.
void ComposerSheet::send()
{
    if (!m_sender) {
        setError(QStringLiteral("Connect a mailbox before sending."));
        return;
    }
    if (parseAddresses(m_form->to()->text()).isEmpty()) {
        setError(QStringLiteral("Add at least one recipient."));
        return;
    }
    m_sending = true;
    setError(std::nullopt);
    updateControls();
    m_scope.start(checkThenQueue(storedDraft(*m_sender, draft_statuses::draft)), [this](std::exception_ptr failure) {
        m_sending = false;
        setError(errorText(failure));
        updateControls();
    });
}

QCoro::Task<void> ComposerSheet::checkThenQueue(LocalDraft draft)
{
    // The provider is looked up first because the questions asked before sending depend on it.
    const auto provider = co_await m_scope.within(m_deps.queries->providerTypeOf(draft.accountId));
    const bool confirmed = co_await m_scope.within(confirmSending(this, draft, provider));
    if (confirmed) {
        co_await queue(std::move(draft));
        co_return;
    }
    // Declining a question is not an error: the form is unlocked with its text intact and no
    // message is shown.
    m_sending = false;
    updateControls();
}

QCoro::Task<void> ComposerSheet::queue(LocalDraft draft)
{
    co_await m_scope.within(m_deps.mail->sendLater(draft));
    // Set before the window closes, so a late autosave or a second close does not write the text
    // over the queued message. If sendLater throws, this is not reached and the sheet stays open.
    m_closed = true;
    m_sending = false;
    showUndoNotice(draft.accountId);
    closeWindow();
}

void ComposerSheet::showUndoNotice(const QString& sender)
{
    // The notice belongs to the parent window because the sheet closes right after this call. For
    // the same reason the closures capture the window, the controller and the ids, and not the
    // sheet.
    QWidget* window = parentWidget();
    auto undo = [window, mail = m_deps.mail, sender, id = m_draftId] {
        startDetached(window, takeBack(window, mail, sender, id));
    };
    QWidget* notice = showMessageBar(window, QStringLiteral("Sending in 10 seconds…"),
        MessageBarOptions {
            .action = MessageBarAction {QStringLiteral("Undo"), std::move(undo)},
            .persist = true,
        });
    // The notice gives way to how the attempt ended; it goes with the notice
    // when Undo or a newer notice closed it first.
    m_deps.mail->sendReports().watch(notice, [window, id = m_draftId](const std::optional<SendReport>& report) {
        // Reports for other messages pass through the same channel, so they are told apart by
        // draft id.
        if (report && report->draftId == id) {
            showMessageBar(window, report->text());
        }
    });
}

// The returned task ends when the store is done, so a caller can wait for it before quitting or
// reading drafts. A second call finds m_closed set and stores nothing.
QCoro::Task<void> ComposerSheet::dismiss()
{
    CloseStep step;
    // While Send puts the message in the outbox the window stays: it closes
    // by itself once the message is queued, and storing its text now would
    // turn the queued message back into a draft.
    if (m_sending) {
        return storeOnClose(m_deps.mail, std::move(step));
    }
    if (!m_closed) {
        m_closed = true;
        m_autosave.cancel();
        if (isEmpty()) {
            // The last autosaved copy is preferred, since it is what the store now holds; the
            // opened draft stands in when nothing was saved. A new message that was never saved
            // has neither, and nothing is deleted.
            step.remove = m_savedCopy ? m_savedCopy : m_draft;
        } else if (m_sender) {
            step.save = keptDraft();
        }
    }
    // Started before the sheet says it closed, so what asks the store next sees it.
    auto saving = storeOnClose(m_deps.mail, std::move(step));
    closeWindow();
    return saving;
}

void ComposerSheet::dismissRequested()
{
    // Tied to the parent window, since saving may go on after the sheet has gone.
    startDetached(parentWidget(), dismiss());
}

void ComposerSheet::closeWindow()
{
    // A running request is stopped before the sheet goes, as its answer would have no form to land
    // in.
    m_assistant->cancel();
    closeSheet();
}

void ComposerSheet::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers a drop only where the drag was accepted, so anything without a local file is
    // turned away here.
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void ComposerSheet::dropEvent(QDropEvent* event)
{
    const QStringList paths = localFiles(event->mimeData());
    if (!paths.isEmpty()) {
        addAttachments(paths);
        event->acceptProposedAction();
    }
}

} // namespace ostrel
