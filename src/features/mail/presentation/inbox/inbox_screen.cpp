#include "features/mail/presentation/inbox/inbox_screen.h"

#include "core/theme/message_bar.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/presentation/inbox/connect_prompt.h"
#include "features/mail/presentation/inbox/desktop_inbox.h"
#include "features/mail/presentation/inbox/narrow_inbox.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 400;

// "Inbox" above the connect prompt.
QWidget* connectPage(ConnectPrompt* prompt)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 18, 24, 24);
    auto* title = new PlainLabel(QStringLiteral("Inbox"));
    title->setFont(OstrelTheme::font(17, QFont::DemiBold, -0.2));
    layout->addWidget(title);
    layout->addWidget(prompt, 1);
    return page;
}

} // namespace

InboxScreen::InboxScreen(InboxContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    const auto& state = m_context.mail->state();
    m_newArrivals = state.value().newArrivals;
    state.watch(this, [this](const MailState& next) { follow(next); });
    follow(state.value());
}

InboxScreen::~InboxScreen()
{
    m_scope.dispose();
}

QSize InboxScreen::minimumSizeHint() const
{
    return {kMinimumWidth, kMinimumHeight};
}

ConnectPrompt* InboxScreen::connectPrompt() const
{
    return m_form == Form::connect ? m_current->findChild<ConnectPrompt*>() : nullptr;
}

DesktopInbox* InboxScreen::desktopInbox() const
{
    return m_form == Form::desktop ? static_cast<DesktopInbox*>(m_current) : nullptr;
}

void InboxScreen::open(const StoredMessage& message)
{
    if (auto* narrow = narrowInbox()) {
        narrow->openReader(message);
    } else {
        m_context.selection->publish(message);
    }
}

NarrowInbox* InboxScreen::narrowInbox() const
{
    return m_form == Form::narrow ? static_cast<NarrowInbox*>(m_current) : nullptr;
}

InboxScreen::Form InboxScreen::formFor(const MailState& state, int width) const
{
    if (!state.connected()) {
        return Form::connect;
    }
    return width >= kDesktopBreakpoint ? Form::desktop : Form::narrow;
}

void InboxScreen::follow(const MailState& state)
{
    // Building a form can publish a newer state (a store that answers at
    // once); that one is shown when the current build is done.
    if (m_following) {
        m_pending = state;
        return;
    }
    m_following = true;
    showState(state);
    while (m_pending) {
        const MailState next = m_pending.value();
        m_pending.reset();
        showState(next);
    }
    m_following = false;
}

void InboxScreen::showState(const MailState& state)
{
    m_scope.start(m_context.mail->ensureRestored());
    showForm(formFor(state, width()));
    if (auto* prompt = connectPrompt()) {
        prompt->setState(state.syncing, state.error);
    } else if (auto* desktop = desktopInbox()) {
        desktop->showState(state);
    } else if (auto* narrow = narrowInbox()) {
        narrow->showState(state);
    }
    noticeArrivals(state.newArrivals);
}

void InboxScreen::showForm(Form form)
{
    if (form == m_form) {
        return;
    }
    QWidget* next = nullptr;
    switch (form) {
    case Form::none:
        return;
    case Form::connect: {
        auto* prompt = new ConnectPrompt(m_context.gmailAvailable, m_context.microsoftAvailable);
        connect(prompt, &ConnectPrompt::connectImap, this,
                [this](const ImapConfig& config) { m_scope.start(m_context.mail->connectImap(config)); });
        connect(prompt, &ConnectPrompt::connectGmail, this,
                [this] { m_scope.start(signIn(provider_types::gmail)); });
        connect(prompt, &ConnectPrompt::connectMicrosoft, this,
                [this] { m_scope.start(signIn(provider_types::microsoft)); });
        connect(prompt, &ConnectPrompt::cancelSignIn, this, [this] {
            if (m_signIn) {
                m_signIn->cancel();
            }
        });
        next = connectPage(prompt);
        break;
    }
    case Form::desktop:
        next = new DesktopInbox(m_context);
        break;
    case Form::narrow:
        next = new NarrowInbox(m_context);
        break;
    }
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    m_form = form;
    m_current = next;
    layout()->addWidget(next);
}

QCoro::Task<void> InboxScreen::signIn(QString providerType)
{
    if (m_signIn) {
        co_return;
    }
    auto* request = new SignInRequest(m_context.openBrowser, this);
    m_signIn = request;
    if (auto* prompt = connectPrompt()) {
        prompt->setSigningIn(true);
    }
    co_await m_scope.within(m_context.mail->signIn(providerType, request));
    request->deleteLater();
    if (auto* prompt = connectPrompt()) {
        prompt->setSigningIn(false);
    }
}

void InboxScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const auto& state = m_context.mail->state().value();
    if (formFor(state, width()) != m_form) {
        follow(state);
    }
}

void InboxScreen::noticeArrivals(int newArrivals)
{
    const int previous = std::exchange(m_newArrivals, newArrivals);
    if (const auto notice = newArrivalNotice(previous, newArrivals)) {
        showMessageBar(window(), *notice);
    }
}

} // namespace ostrel
