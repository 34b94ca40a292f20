#pragma once

#include "features/mail/domain/stored_message.h"

#include <QList>
#include <QWidget>

namespace ostrel {

// A realistic inbox over the last days, relative to `now`.
QList<StoredMessage> fixtureInbox(const QDateTime& now);

// The inbox list panel alone, with one row selected and one hovered.
QWidget* makeMessageListFixture();

} // namespace ostrel
