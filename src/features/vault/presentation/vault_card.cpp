#include "features/vault/presentation/vault_card.h"

#include "core/theme/flow_layout.h"
#include "core/theme/list_tile.h"
#include "core/theme/message_bar.h"
#include "core/theme/ostrel_dialog.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "features/vault/presentation/lost_phrase_dialog.h"
#include "features/vault/presentation/recovery_phrase_dialog.h"
#include "features/vault/presentation/restore_phrase_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// The buttons and the error line up with the title: tile padding, icon, gap.
constexpr int kIndent = 16 + 18 + 14;
constexpr int kButtonGap = 8;

QPushButton* button(const QString& label, ButtonVariant variant, bool enabled = true)
{
    auto* button = new QPushButton(label);
    styleButton(*button, variant);
    button->setEnabled(enabled);
    return button;
}

QString subtitleFor(bool enabled, bool signedIn)
{
    if (enabled) {
        return QStringLiteral("Mailbox connections and AI keys are backed up end-to-end encrypted. Only your recovery "
                              "phrase can read them; we cannot.");
    }
    if (signedIn) {
        return QStringLiteral("Back up your mailbox connections, encrypted with a recovery phrase only you hold, so "
                              "new devices set up in seconds.");
    }
    return QStringLiteral("Sign in first, then back up your mailbox connections for your other devices.");
}

} // namespace

VaultCard::VaultCard(VaultCardDependencies dependencies, QWidget* parent)
    : CardPanel(parent)
    , m_deps(std::move(dependencies))
{
    m_deps.vault->state().watch(this, [this](const VaultSyncState&) { showState(); });
    m_deps.session->state().watch(this, [this](const SessionState&) { showState(); });
    showState();
    m_scope.start(m_scope.within(m_deps.session->start()));
    m_scope.start(m_scope.within(m_deps.vault->load()));
}

VaultCard::~VaultCard()
{
    m_scope.dispose();
}

ListTile* VaultCard::headline() const
{
    return content() ? content()->findChild<ListTile*>() : nullptr;
}

QLabel* VaultCard::errorLine() const
{
    return content() ? content()->findChild<QLabel*>(QStringLiteral("vaultError")) : nullptr;
}

QString VaultCard::restoredNotice(int count)
{
    return count == 1 ? QStringLiteral("1 credential restored.")
                      : QString::number(count) + QStringLiteral(" credentials restored.");
}

void VaultCard::showState()
{
    const VaultSyncState& state = m_deps.vault->state().value();
    const bool signedIn = m_deps.session->state().value().isSignedIn();
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 12);
    layout->setSpacing(0);
    auto* headline = new ListTile(state.enabled ? QStringLiteral("Multi-device sync is on")
                                                : QStringLiteral("Multi-device sync is off"),
                                  subtitleFor(state.enabled, signedIn));
    headline->setIcon(state.enabled ? QStringLiteral("cloud-check") : QStringLiteral("cloud"));
    layout->addWidget(headline);
    layout->addWidget(buttonRow(state, signedIn));
    auto* error = new PlainLabel(state.error.value_or(QString()));
    error->setObjectName(QStringLiteral("vaultError"));
    error->setWordWrap(true);
    error->setFont(OstrelTheme::font(12.5, QFont::Medium));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().error.name()));
    error->setContentsMargins(kIndent, 8, 16, 0);
    error->setVisible(state.error.has_value());
    layout->addWidget(error);
    setContent(column);
}

QWidget* VaultCard::buttonRow(const VaultSyncState& state, bool signedIn)
{
    auto* row = new QWidget;
    auto* buttons = new FlowLayout(kButtonGap, row);
    buttons->setContentsMargins(kIndent, 0, 16, 0);
    if (state.enabled) {
        auto* backUp = button(QStringLiteral("Back up now"), ButtonVariant::outlined, !state.busy);
        connect(backUp, &QPushButton::clicked, this,
                [this] { m_scope.start(m_scope.within(m_deps.vault->backupAll())); });
        auto* turnOff = button(QStringLiteral("Turn off"), ButtonVariant::outlined, !state.busy);
        connect(turnOff, &QPushButton::clicked, this,
                [this] { m_scope.start(m_scope.within(m_deps.vault->disable())); });
        buttons->addWidget(backUp);
        buttons->addWidget(turnOff);
    } else {
        const bool available = signedIn && !state.busy;
        // "&&" shows one ampersand; a single one would mark a shortcut letter.
        auto* turnOnButton = button(QStringLiteral("Turn on && get phrase"), ButtonVariant::filled, available);
        connect(turnOnButton, &QPushButton::clicked, this,
                [this] { startDetached(this, turnOn(m_deps, this, window())); });
        auto* restoreButton = button(QStringLiteral("Restore from phrase"), ButtonVariant::outlined, available);
        connect(restoreButton, &QPushButton::clicked, this, [this] { startDetached(this, restore(m_deps, this)); });
        buttons->addWidget(turnOnButton);
        buttons->addWidget(restoreButton);
    }
    auto* lost = button(QStringLiteral("What if I lose my phrase?"), ButtonVariant::text);
    connect(lost, &QPushButton::clicked, this,
            [this] { m_scope.start(m_scope.within(untilClosed(new LostPhraseDialog(this)))); });
    buttons->addWidget(lost);
    return row;
}

QCoro::Task<void> VaultCard::turnOn(VaultCardDependencies dependencies, QPointer<VaultCard> card,
                                    QPointer<QWidget> window)
{
    // The first full backup runs before the phrase is handed out.
    const auto phrase = co_await dependencies.vault->enable();
    QWidget* parent = card ? static_cast<QWidget*>(card.data()) : window.data();
    if (!phrase || !parent) {
        co_return;
    }
    auto* dialog = new RecoveryPhraseDialog(*phrase, dependencies.clipboard, parent);
    co_await untilClosed(dialog);
}

QCoro::Task<void> VaultCard::restore(VaultCardDependencies dependencies, QPointer<VaultCard> card)
{
    auto* dialog = new RestorePhraseDialog(card);
    const auto phrase = co_await outcomeOf(dialog);
    if (!phrase || !card) {
        co_return;
    }
    const QPointer<QWidget> window = card->window();
    const auto restored = co_await dependencies.vault->restore(*phrase);
    if (!restored) {
        co_return;
    }
    if (dependencies.mailReplaced) {
        dependencies.mailReplaced();
    }
    if (window) {
        showMessageBar(window, restoredNotice(*restored));
    }
}

} // namespace ostrel
