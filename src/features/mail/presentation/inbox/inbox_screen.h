#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/engine/mail_state.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QPointer>

#include <QWidget>

namespace ostrel {

class ConnectPrompt;
class DesktopInbox;
class NarrowInbox;

// The page of "/inbox". Without an account it offers to connect one; with
// accounts it is the desktop inbox from 720 pixels of width, the narrow one
// below. It follows the mail state and says when new mail arrived.
class InboxScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesktopBreakpoint = 720;

    explicit InboxScreen(InboxContext context, QWidget* parent = nullptr);
    ~InboxScreen() override;

    // Small: the form chosen for the width decides what fits, so the
    // desktop form's needs never keep the window from narrowing.
    QSize minimumSizeHint() const override;

    // Shows `message`: the desktop inbox selects it, the narrow one opens its reader page.
    void open(const StoredMessage& message);

    ConnectPrompt* connectPrompt() const;
    DesktopInbox* desktopInbox() const;
    NarrowInbox* narrowInbox() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Form { none, connect, desktop, narrow };

    void follow(const MailState& state);
    void showState(const MailState& state);
    void showForm(Form form);
    Form formFor(const MailState& state, int width) const;
    void noticeArrivals(int newArrivals);
    // One browser sign-in at a time; the prompt waits with "Cancel" meanwhile.
    QCoro::Task<void> signIn(QString providerType);

    InboxContext m_context;
    Form m_form = Form::none;
    QWidget* m_current = nullptr;
    int m_newArrivals = 0;
    bool m_following = false;
    std::optional<MailState> m_pending;
    QPointer<SignInRequest> m_signIn;
    TaskScope m_scope;
};

} // namespace ostrel
