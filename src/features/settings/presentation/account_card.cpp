#include "features/settings/presentation/account_card.h"

#include "core/errors/api_exception.h"
#include "core/errors/error_text.h"
#include "core/theme/gradient_avatar.h"
#include "core/theme/initials.h"
#include "core/theme/list_tile.h"
#include "core/theme/ostrel_dialog.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/progress_ring.h"
#include "core/theme/theme_widgets.h"
#include "features/settings/presentation/sign_in_device_name.h"
#include "features/settings/presentation/sign_in_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kRingDiameter = 22;
constexpr int kLoadingHeight = 72;
constexpr int kAvatarSize = 36;
constexpr int kDetailPaddingX = 16;
constexpr int kDetailPaddingY = 10;

QPushButton* button(const QString& label, ButtonVariant variant)
{
    auto* button = new QPushButton(label);
    styleButton(*button, variant);
    return button;
}

// "Plan  Pro": a label at the left and its value at the right.
QWidget* detailLine(const QString& label, const QString& value, QFont::Weight valueWeight)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(kDetailPaddingX, kDetailPaddingY, kDetailPaddingX, kDetailPaddingY);
    auto* name = new PlainLabel(label);
    name->setFont(OstrelTheme::font(13.5));
    row->addWidget(name, 1);
    auto* shown = new PlainLabel(value);
    shown->setObjectName(QStringLiteral("detailValue"));
    shown->setFont(OstrelTheme::font(13.5, valueWeight));
    row->addWidget(shown);
    return line;
}

QWidget* column(std::initializer_list<QWidget*> parts)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    for (auto* part : parts) {
        layout->addWidget(part);
    }
    return content;
}

} // namespace

AccountCard::AccountCard(std::shared_ptr<SessionController> session, QWidget* parent)
    : CardPanel(parent)
    , m_session(std::move(session))
{
    m_session->state().watch(this, [this](const SessionState& state) { showState(state); });
    showState(m_session->state().value());
    m_scope.start(m_scope.within(m_session->start()));
}

AccountCard::~AccountCard()
{
    m_scope.dispose();
}

QString AccountCard::failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        return error.message();
    } catch (...) {
        return errorText(failure);
    }
}

void AccountCard::showState(const SessionState& state)
{
    switch (state.phase) {
    case SessionState::Phase::loading:
        setContent(loadingContent());
        return;
    case SessionState::Phase::failed:
        setContent(failedContent(state.error));
        return;
    case SessionState::Phase::ready:
        break;
    }
    if (state.session.signedIn && state.session.account) {
        setContent(signedInContent(*state.session.account));
    } else {
        setContent(signedOutContent());
    }
}

QWidget* AccountCard::loadingContent()
{
    auto* content = new QWidget;
    content->setFixedHeight(kLoadingHeight);
    auto* layout = new QHBoxLayout(content);
    layout->addWidget(new ProgressRing(kRingDiameter), 0, Qt::AlignCenter);
    return content;
}

QWidget* AccountCard::failedContent(const std::exception_ptr& failure)
{
    auto* tile = new ListTile(QStringLiteral("Sign in failed"), failureText(failure));
    tile->setIcon(QStringLiteral("octagon-alert"));
    auto* retry = button(QStringLiteral("Try again"), ButtonVariant::text);
    connect(retry, &QPushButton::clicked, this, [this] { m_scope.start(signIn()); });
    tile->addTrailing(retry);
    return column({tile});
}

QWidget* AccountCard::signedInContent(const AccountOverview& account)
{
    auto* tile = new ListTile(account.name, account.email, ListTile::Lines::one);
    tile->setLeading(new GradientAvatar(account.email, initialsFor(account.name, account.email), kAvatarSize));
    auto* signOut = button(QStringLiteral("Sign out"), ButtonVariant::text);
    connect(signOut, &QPushButton::clicked, this, [this] { m_scope.start(m_scope.within(m_session->signOut())); });
    tile->addTrailing(signOut);
    return column({tile, dividerLine(), detailLine(QStringLiteral("Plan"), account.planName, QFont::Normal),
                   detailLine(QStringLiteral("AI credits remaining"), QString::number(account.creditBalance),
                              QFont::DemiBold)});
}

QWidget* AccountCard::signedOutContent()
{
    auto* tile = new ListTile(QStringLiteral("Sign in to Ostrel"),
                              QStringLiteral("Syncs your plan, AI credits, and screening rules across devices."));
    tile->setIcon(QStringLiteral("circle-user-round"));
    auto* signIn = button(QStringLiteral("Sign in"), ButtonVariant::filled);
    connect(signIn, &QPushButton::clicked, this, [this] { m_scope.start(this->signIn()); });
    tile->addTrailing(signIn);
    return column({tile});
}

QCoro::Task<void> AccountCard::signIn()
{
    auto* dialog = new SignInDialog(this);
    const auto credentials = co_await m_scope.within(outcomeOf(dialog));
    if (!credentials) {
        co_return;
    }
    co_await m_scope.within(m_session->signIn(signInDeviceName(), credentials->email.trimmed(), credentials->password));
}

} // namespace ostrel
