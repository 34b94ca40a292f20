#pragma once

#include "core/async/task_scope.h"
#include "core/theme/card_panel.h"
#include "features/platform/presentation/session_controller.h"

#include <memory>

namespace ostrel {

// The platform account on the settings page, following the session as it
// changes: a progress ring while it is worked out, the failure with "Try
// again", the signed-in account with its plan and AI credits and "Sign
// out", or the invitation to sign in. Starts the session when first shown.
class AccountCard : public CardPanel {
    Q_OBJECT
public:
    explicit AccountCard(std::shared_ptr<SessionController> session, QWidget* parent = nullptr);
    ~AccountCard() override;

    // What a failed start or sign-in says: the service's own sentence for
    // its errors, else the failure's text.
    static QString failureText(std::exception_ptr failure);

private:
    void showState(const SessionState& state);
    QWidget* loadingContent();
    QWidget* failedContent(const std::exception_ptr& failure);
    QWidget* signedInContent(const AccountOverview& account);
    QWidget* signedOutContent();
    QCoro::Task<void> signIn();

    std::shared_ptr<SessionController> m_session;
    TaskScope m_scope;
};

} // namespace ostrel
