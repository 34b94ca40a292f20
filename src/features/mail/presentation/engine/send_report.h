#pragma once

#include "core/async/observable_value.h"
#include "features/mail/presentation/engine/send_outcome.h"

#include <QString>

#include <optional>

namespace ostrel {

// How the attempt to send a queued message ended, for the notice that
// promised it would go.
struct SendReport {
    QString draftId;
    SendOutcome outcome = SendOutcome::sent;
    // Why it did not go; none when it was sent.
    std::optional<QString> failure;

    // The notice's words: "Sent", or what went wrong and where the message is.
    QString text() const;
};

using SendReports = ObservableValue<std::optional<SendReport>>;

} // namespace ostrel
