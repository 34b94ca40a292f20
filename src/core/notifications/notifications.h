#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace ostrel {

// The desktop's notification for new mail: a card titled "Ostrel" with one
// line of text. Completes when the platform is done with it; never fails (a
// notification that cannot be shown is lost silently).
class Notifications {
public:
    virtual ~Notifications() = default;
    virtual QCoro::Task<void> showNewMail(QString text) = 0;
};

} // namespace ostrel
