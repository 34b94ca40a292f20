#pragma once

namespace ostrel {

// How an immediate send ended.
enum class SendOutcome {
    // Sent and recorded in "SENT".
    sent,
    // Not sent; the draft waits in the outbox, which sends it by itself later.
    queued,
    // The send failed in a way that may have delivered it; the draft is held
    // ("unconfirmed") for the user to send again or delete.
    unconfirmed,
    // Refused for good; the draft is held ("not_sent") with the reason for
    // the user to edit or try again.
    notSent,
};

} // namespace ostrel
