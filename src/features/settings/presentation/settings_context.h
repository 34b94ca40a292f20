#pragma once

#include "features/ai/presentation/ai_settings_controller.h"
#include "features/ai/presentation/local_model_dialog.h"
#include "features/mail/presentation/engine/mail_controller.h"
#include "features/mail/presentation/engine/mail_queries.h"
#include "features/platform/presentation/session_controller.h"
#include "features/vault/presentation/secret_clipboard.h"
#include "features/vault/presentation/vault_sync_controller.h"

#include <functional>
#include <memory>

namespace ostrel {

// What the settings page works with, and its way out: after a vault
// restore the mail controller is made anew (the window rebuilds its pages
// over the new one).
struct SettingsContext {
    std::shared_ptr<SessionController> session;
    std::shared_ptr<VaultSyncController> vault;
    std::shared_ptr<AiSettingsController> ai;
    std::shared_ptr<MailController> mail;
    std::shared_ptr<MailQueries> queries;
    LocalModelTest testLocalModel;
    // Outlives the page, so a copied phrase still leaves the clipboard.
    std::shared_ptr<SecretClipboard> clipboard;
    std::function<void()> mailReplaced;
};

} // namespace ostrel
