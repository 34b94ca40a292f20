#pragma once

#include "features/mail/domain/draft_kind.h"
#include "features/mail/domain/stored_message.h"

#include <QString>

#include <functional>

class QWidget;

namespace ostrel {

// What the host of a reader (the reading pane or the reader page) does for
// its buttons.
struct ReaderActions {
    // Act on the message the reader was opened for.
    std::function<void()> archive;
    std::function<void()> remove;
    // Absent while the window has no composer: no answer buttons then.
    std::function<void(const StoredMessage& message, DraftKind kind)> answer;
};

// The reader's receding row of buttons: "Reply", "Reply all" and "Forward"
// for `answered`, then the archive and delete buttons under the given names.
QWidget* readerActionBar(const ReaderActions& actions, const StoredMessage& answered, const QString& archiveLabel,
                         const QString& deleteLabel);

} // namespace ostrel
