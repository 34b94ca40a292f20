#include "features/mail/domain/screening_state.h"

#include "features/mail/domain/mail_vocabulary.h"

namespace ostrel {

QString screeningStateFor(SenderDecision decision)
{
    switch (decision) {
    case SenderDecision::accept:
        return screening_states::accepted;
    case SenderDecision::block:
        return screening_states::blocked;
    case SenderDecision::screen:
        break;
    }
    return screening_states::pending;
}

} // namespace ostrel
