#pragma once

#include "core/async/clock.h"
#include "core/async/observable_value.h"
#include "features/mail/domain/reply_seed.h"
#include "features/mail/domain/stored_message.h"
#include "features/mail/presentation/engine/mail_controller.h"
#include "features/mail/presentation/engine/mail_queries.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

using MessageSelection = ObservableValue<std::optional<StoredMessage>>;

// What the mail screens (inbox, reader, folder, starred, search and
// screening pages) share: the mail controller and the mail queries, the
// window-wide selection and search text (both outlive the screens), and the
// ways out to other screens.
struct InboxContext {
    std::shared_ptr<MailController> mail;
    std::shared_ptr<MailQueries> queries;
    std::shared_ptr<MessageSelection> selection;
    std::shared_ptr<ObservableValue<QString>> searchQuery;
    std::shared_ptr<const Clock> clock;
    // Which OAuth providers this build can sign in to.
    bool gmailAvailable = false;
    bool microsoftAvailable = false;
    std::function<void(const QString& path)> navigate;
    // Shows a web page in the user's browser (a provider's sign-in page).
    std::function<void(const QUrl& url)> openBrowser;
    // Opens a saved attachment with the program the user chose for its
    // type; false when none could be started. Absent: nothing is opened.
    std::function<bool(const QString& path)> openFile;
    // Asks where to save an attachment, suggesting its name; an empty
    // answer cancels. Absent: nothing is saved.
    std::function<QString(const QString& suggestedName)> chooseSavePath;
    // Opens the compose window, empty or from a reply seed; absent while
    // this build has no composer, and then nothing offers to answer.
    std::function<void(std::optional<ReplySeed> seed)> openComposer;

    bool canCompose() const { return static_cast<bool>(openComposer); }
};

} // namespace ostrel
