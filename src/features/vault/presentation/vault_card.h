#pragma once

#include "core/async/task_scope.h"
#include "core/theme/card_panel.h"
#include "features/platform/presentation/session_controller.h"
#include "features/vault/presentation/vault_sync_controller.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;

namespace ostrel {

class ListTile;
class SecretClipboard;

// What the vault card works with; an enable or a restore it started keeps
// it after the card is gone.
struct VaultCardDependencies {
    std::shared_ptr<VaultSyncController> vault;
    std::shared_ptr<SessionController> session;
    std::shared_ptr<SecretClipboard> clipboard;
    // A restore put accounts into the store: the mail controller, and the
    // pages over it, are made anew.
    std::function<void()> mailReplaced;
};

// "Sync & recovery": whether multi-device sync is on here, with its
// actions: turning it on (which shows the new recovery phrase), restoring
// this device from a phrase, backing up now, turning it off, and what
// losing the phrase means. Reads whether sync is on once, when made.
class VaultCard : public CardPanel {
    Q_OBJECT
public:
    explicit VaultCard(VaultCardDependencies dependencies, QWidget* parent = nullptr);
    ~VaultCard() override;

    ListTile* headline() const;
    // The last failure's line; hidden when there is none.
    QLabel* errorLine() const;

    // "1 credential restored." or "<count> credentials restored.".
    static QString restoredNotice(int count);

private:
    void showState();
    QWidget* buttonRow(const VaultSyncState& state, bool signedIn);
    // Both go on after the card is gone: a phrase just made is still shown
    // (over the window), a restore still renews the mail controller.
    static QCoro::Task<void> turnOn(VaultCardDependencies dependencies, QPointer<VaultCard> card,
                                    QPointer<QWidget> window);
    static QCoro::Task<void> restore(VaultCardDependencies dependencies, QPointer<VaultCard> card);

    VaultCardDependencies m_deps;
    TaskScope m_scope;
};

} // namespace ostrel
