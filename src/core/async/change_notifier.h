#pragma once

#include <QObject>

namespace ostrel {

// The signal half of an ObservableValue: templates cannot declare signals.
class ChangeNotifier final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

} // namespace ostrel
