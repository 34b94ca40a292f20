#pragma once

#include <QJsonObject>

namespace ostrel {

// Whether a Gmail message (format=full) stays within the limits a raw
// message read here keeps (MimeBudget): its parts, counted through the
// nested "parts" of its payload, and the decoded size they report all
// together. Their nesting is bounded already, since reading the JSON stops
// at kMaxJsonDepth levels, about half as many parts inside one another.
class GmailPayloadBudget {
public:
    GmailPayloadBudget() = delete;

    // Raises UnreadableMessage naming the first limit `message` passes.
    static void check(const QJsonObject& message);
};

} // namespace ostrel
