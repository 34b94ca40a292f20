#include "features/mail/presentation/engine/send_report.h"

namespace ostrel {

QString SendReport::text() const
{
    switch (outcome) {
    case SendOutcome::sent:
        return QStringLiteral("Sent");
    case SendOutcome::queued:
        break;
    case SendOutcome::unconfirmed:
        // Sending again could deliver it twice; the outbox holds it for the user.
        return QStringLiteral("The message may not have been sent. It waits in the Outbox.");
    case SendOutcome::notSent:
        return QStringLiteral("Not sent: %1. It waits in the Outbox to be edited or tried again.")
            .arg(failure.value_or(QStringLiteral("the server refused it")));
    }
    return QStringLiteral("Not sent: %1. It waits in the Outbox and is tried again.")
        .arg(failure.value_or(QStringLiteral("the server could not be reached")));
}

} // namespace ostrel
