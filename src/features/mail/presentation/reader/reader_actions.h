#pragma once

#include "features/mail/domain/stored_message.h"
#include "features/mail/presentation/screen_logic/message_command.h"

#include <QString>

#include <functional>

class QWidget;

namespace ostrel {

// What the host of a reader (the reading pane or the reader page) does for
// its buttons: it carries out a command on a message of the reader.
struct ReaderActions {
    std::function<void(MessageCommand command, const StoredMessage& message)> run;
    // False while the window has no composer: no answer buttons then.
    bool canAnswer = false;
};

// The reader's receding row of buttons: "Reply", "Reply all" and "Forward"
// for `answered`, then the archive and delete buttons for `filed` under the
// given names.
QWidget* readerActionBar(const ReaderActions& actions, const StoredMessage& answered, const StoredMessage& filed,
                         const QString& archiveLabel, const QString& deleteLabel);

} // namespace ostrel
