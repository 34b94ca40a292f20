#pragma once

#include "core/async/clock.h"
#include "core/async/quiet_period.h"
#include "core/async/task_scope.h"
#include "core/async/timer.h"
#include "core/theme/bottom_sheet.h"
#include "core/theme/menu_entry.h"
#include "features/ai/presentation/writing_assistant.h"
#include "features/composer/domain/editor_draft.h"
#include "features/mail/domain/local_draft.h"
#include "features/mail/domain/reply_seed.h"
#include "features/mail/presentation/engine/mail_controller.h"
#include "features/mail/presentation/engine/mail_queries.h"
#include "features/platform/domain/compose_action_library.h"
#include "features/platform/domain/compose_action_spec.h"
#include "features/platform/presentation/session_controller.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTextCursor>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class ComposerForm;
class NewWritingActionDialog;

// The compose window: a sheet that slides up over the window, behind a
// veil, holding one message. It is saved as a draft whenever it is closed
// without sending (a click on the veil, Escape, the close button, dragging
// its grip down), queued with a ten-second undo on Send, and offers AI
// help with the body. Files are attached with the picker or by dropping them
// on the sheet. When it says closed(), sent or not, a save it started is
// already on its way to the store, so a query made then sees it.
class ComposerSheet : public BottomSheet {
    Q_OBJECT
public:
    // What the compose window works with.
    struct Dependencies {
        std::shared_ptr<MailController> mail;
        std::shared_ptr<MailQueries> queries;
        // The platform sign-in: the credits shown, and the hosted AI's token.
        std::shared_ptr<SessionController> session;
        // The AI help; its hosted access comes from `session`.
        WritingAssistant::Dependencies ai;
        // The user's own writing actions.
        std::shared_ptr<ComposeActionLibrary> actions;
        std::shared_ptr<const Clock> clock;
        // Runs the timer of the saves while typing; Qt's when none is given.
        std::shared_ptr<TimerFactory> timers;
        // The system's file picker for any number of files; the chosen paths.
        std::function<QStringList(QWidget* parent)> pickFiles;
    };

    static constexpr int kMaxCustomActions = 10;
    // The draft is stored this long after the last change, and at least this
    // often while the changes go on, so a crash loses a few seconds at most.
    static constexpr std::chrono::seconds kSaveWhenQuiet {2};
    static constexpr std::chrono::seconds kSaveAtLeastEvery {5};

    // Opens over `window`; at most one of `draft` and `seed` is usually given
    // (with both, the draft fills the fields and the seed's reply fields win
    // when the draft is stored).
    static ComposerSheet* open(QWidget* window, Dependencies dependencies, std::optional<LocalDraft> draft = {},
        std::optional<ReplySeed> seed = {});
    ~ComposerSheet() override;

    // Closes as the user would without sending; completes once the message
    // is stored as a draft (or the emptied draft removed).
    QCoro::Task<void> dismiss();

    ComposerForm* form() const { return m_form; }
    const QString& draftId() const { return m_draftId; }
    const std::optional<QString>& sender() const { return m_sender; }
    const QStringList& attachmentPaths() const { return m_attachmentPaths; }
    const QList<ComposeActionSpec>& customActions() const { return m_customActions; }
    const WritingAssistant& assistant() const { return *m_assistant; }
    // The writing-actions menu: built-in actions, custom ones, "New action…".
    QList<MenuEntry> writingActionEntries() const;
    // What choosing the entry `id` of that menu does.
    void chooseWritingAction(const QString& id);
    void addAttachments(const QStringList& paths);
    void send();

Q_SIGNALS:
    // The "New writing action" dialog opened, for tests.
    void actionDialogOpened(QWidget* dialog);

protected:
    void dismissRequested() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ComposerSheet(
        QWidget* window, Dependencies dependencies, std::optional<LocalDraft> draft, std::optional<ReplySeed> seed);

    void fill();
    void connectControls();
    // Lists the connected mailboxes in From and keeps the sender among them.
    void showSenders(const QStringList& accounts);
    QCoro::Task<void> chooseSender(QString account);
    QCoro::Task<void> chooseFromWritingActions(QPoint at);
    QCoro::Task<void> loadCustomActions();
    // Queues the message once the user has answered what there is to ask.
    QCoro::Task<void> checkThenQueue(LocalDraft draft);
    QCoro::Task<void> queue(LocalDraft draft);
    void openNewActionDialog();
    // Waits for the dialog to close and takes in the action it saved.
    QCoro::Task<void> addCreatedAction(NewWritingActionDialog* dialog);
    void pickAttachments();
    void removeAttachment(const QString& path);
    void showAttachments();
    void showSignature();
    void showCredits();
    void showAssistant(const WritingAssistantState& state);
    void updateControls();
    void setError(const std::optional<QString>& error);
    void showUndoNotice(const QString& sender);
    ComposerFields fields() const;
    // No text in any field and no attachment.
    bool isEmpty() const;
    LocalDraft storedDraft(const QString& sender, const QString& status) const;
    // The message as the window keeps it when it closes or saves on its own:
    // a reopened outbox entry stays queued, anything else is a draft.
    LocalDraft keptDraft() const;
    void autosave();
    // Marks the text an AI request works on, and returns it.
    QString markAiTarget();
    QCoro::Task<void> saveNow(LocalDraft draft);
    // Stops the AI help and closes the sheet; the caller saved what it had to.
    void closeWindow();

    Dependencies m_deps;
    std::optional<LocalDraft> m_draft;
    std::optional<ReplySeed> m_seed;
    QString m_draftId;
    std::optional<QString> m_sender;
    std::optional<QString> m_signature;
    QStringList m_attachmentPaths;
    // What the window last stored on its own, removed if it closes emptied.
    std::optional<LocalDraft> m_savedCopy;
    // The text the last AI request worked on; it follows the user's edits.
    QTextCursor m_aiTarget;
    QList<ComposeActionSpec> m_customActions;
    bool m_sending = false;
    // Set once the message is queued or the sheet closed: nothing more is saved.
    bool m_closed = false;
    ComposerForm* m_form;
    WritingAssistant* m_assistant;
    TaskScope m_scope;
    QuietPeriod m_autosave;
};

} // namespace ostrel
