#pragma once

#include "core/theme/confirmation_prompt.h"
#include "features/mail/domain/local_draft.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace ostrel {

// What the compose window asks before a message that speaks of an
// attachment goes without one.
Confirmation missingAttachmentQuestion();

// What it asks before a message of `size` bytes (as sent) goes from
// `account`, whose provider takes at most `limit`.
Confirmation oversizeQuestion(qint64 size, const QString& account, qint64 limit);

// Asks over `parent` what there is to ask before `draft` goes from a mailbox
// of `providerType`: whether it goes without the attachment its text speaks
// of, and whether it goes although larger than the provider takes. False
// when the user chose not to send (or the window went away).
QCoro::Task<bool> confirmSending(QPointer<QWidget> parent, LocalDraft draft, std::optional<QString> providerType);

} // namespace ostrel
