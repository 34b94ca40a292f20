#pragma once

#include "core/async/change_notifier.h"

#include <functional>
#include <memory>
#include <utility>

namespace ostrel {

// A whole immutable value that its owner replaces and others watch. A
// controller publishes a new state value after every change; a screen watches
// it and rebuilds from the value it is handed. Watchers run synchronously,
// in the order they were added, on the owner's thread.
template <typename T>
class ObservableValue {
public:
    explicit ObservableValue(T initial = T {})
        : m_value(std::move(initial))
    {
    }

    ObservableValue(const ObservableValue&) = delete;
    ObservableValue& operator=(const ObservableValue&) = delete;

    const T& value() const { return m_value; }

    // Replaces the value and tells every watcher, also when it is equal to
    // the old one (a republished state still means "look again").
    void publish(T next)
    {
        m_value = std::move(next);
        Q_EMIT m_notifier->changed();
    }

    // Calls `onChange` with each new value while `context` lives. The
    // connection ends with the context or with this value, whichever goes
    // first; the callback must not outlive what it captures.
    QMetaObject::Connection watch(QObject* context, std::function<void(const T&)> onChange) const
    {
        const T* value = &m_value;
        return QObject::connect(m_notifier.get(), &ChangeNotifier::changed, context,
                                [value, callback = std::move(onChange)] { callback(*value); });
    }

private:
    T m_value;
    std::unique_ptr<ChangeNotifier> m_notifier = std::make_unique<ChangeNotifier>();
};

} // namespace ostrel
