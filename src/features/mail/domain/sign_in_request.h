#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

namespace ostrel {

// What an interactive sign-in needs from the screen that started it: a way
// to show the provider's page in the user's browser, and a way to stop.
class SignInRequest : public QObject {
    Q_OBJECT
public:
    explicit SignInRequest(std::function<void(const QUrl&)> openBrowser, QObject* parent = nullptr)
        : QObject(parent)
        , m_openBrowser(std::move(openBrowser))
    {
    }

    void openBrowser(const QUrl& url) const { m_openBrowser(url); }

    void cancel()
    {
        if (!m_cancelled) {
            m_cancelled = true;
            Q_EMIT cancelled();
        }
    }
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    std::function<void(const QUrl&)> m_openBrowser;
    bool m_cancelled = false;
};

} // namespace ostrel
