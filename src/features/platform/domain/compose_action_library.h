#pragma once

#include "features/platform/domain/compose_action_spec.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace ostrel {

// The user's own writing actions, kept with their account.
class ComposeActionLibrary {
public:
    virtual ~ComposeActionLibrary() = default;

    virtual bool isSignedIn() const = 0;
    // The saved actions in their stored order.
    virtual QCoro::Task<QList<ComposeActionSpec>> composeActions() = 0;
    // Saves a new action and returns it as stored, with its id.
    virtual QCoro::Task<ComposeActionSpec> createComposeAction(QString name, QString instruction) = 0;
};

} // namespace ostrel
