#pragma once

#include "core/errors/ostrel_exception.h"

namespace ostrel {

// A message the server has but that is not read here: it passes one of the
// limits that keep decoding safe (size, parts, nesting), and the text says
// which. A sync pass keeps the message with the text as its preview and goes
// on; opening it shows the text. Trying again does not help.
class UnreadableMessage : public OstrelException {
public:
    explicit UnreadableMessage(QString why)
        : OstrelException(std::move(why))
    {
    }
};

} // namespace ostrel
