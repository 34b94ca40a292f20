#pragma once

#include "core/theme/confirmation_prompt.h"

#include <QString>

namespace ostrel {

// What the compose window asks before a message that speaks of an
// attachment goes without one.
Confirmation missingAttachmentQuestion();

// What it asks before a message of `size` bytes (as sent) goes from
// `account`, whose provider takes at most `limit`.
Confirmation oversizeQuestion(qint64 size, const QString& account, qint64 limit);

} // namespace ostrel
