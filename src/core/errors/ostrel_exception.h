#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace ostrel {

// Base of every failure the product raises. Its text is the one line shown to
// the user inside error lines, so what() returns exactly that.
class OstrelException : public std::exception {
public:
    explicit OstrelException(QString text)
        : m_text(std::move(text))
        , m_utf8(m_text.toUtf8())
    {
    }

    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

} // namespace ostrel
