#include "support/script_player.h"

#include <QSslSocket>

namespace ostrel::testing {

namespace {

using Kind = ServerScript::Step::Kind;

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QString shown(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toPercentEncoding(" !\"#$&'()*+,-./:;<=>?@[\\]^_`{|}~"));
}

QString describe(const ServerScript::Step& step)
{
    switch (step.kind) {
    case Kind::send:
        return QStringLiteral("send \"%1\"").arg(shown(step.line));
    case Kind::expect:
        return QStringLiteral("expect \"%1\"").arg(shown(step.line));
    case Kind::expectMessageData:
        return QStringLiteral("expect message data");
    case Kind::trickle:
        return QStringLiteral("trickle \"%1\"").arg(shown(step.line));
    case Kind::hangUp:
        return QStringLiteral("hang up");
    }
    return {};
}

} // namespace

ScriptPlayer::ScriptPlayer(QSslSocket* socket, const ServerScript& script, std::function<void(QString)> onFailure)
    : QObject(socket)
    , m_socket(socket)
    , m_steps(script.steps())
    , m_onFailure(std::move(onFailure))
{
    connect(m_socket, &QSslSocket::readyRead, this, [this] {
        m_received += m_socket->readAll();
        advance();
    });
    connect(m_socket, &QSslSocket::disconnected, this, &ScriptPlayer::clientLeft);
    m_trickle.setSingleShot(true);
    connect(&m_trickle, &QTimer::timeout, this, &ScriptPlayer::trickleNextByte);
}

void ScriptPlayer::start()
{
    advance();
}

void ScriptPlayer::advance()
{
    while (!m_failed && m_next < m_steps.size() && !m_trickle.isActive()) {
        const auto& step = m_steps.at(m_next);
        if (m_gone && step.kind != Kind::expect && step.kind != Kind::expectMessageData) {
            return;
        }
        switch (step.kind) {
        case Kind::send:
            m_socket->write(step.line + kLineEnd);
            break;
        case Kind::expect: {
            QByteArray line;
            if (!takeLine(line)) {
                return;
            }
            if (line != step.line) {
                fail(QStringLiteral("step %1 expected \"%2\", the client sent \"%3\"")
                         .arg(m_next + 1)
                         .arg(shown(step.line), shown(line)));
                return;
            }
            break;
        }
        case Kind::expectMessageData:
            if (!takeMessageData()) {
                return;
            }
            break;
        case Kind::trickle:
            m_trickled = 0;
            m_trickle.start(step.perByte);
            return;
        case Kind::hangUp:
            ++m_next;
            m_socket->flush();
            m_socket->abort();
            return;
        }
        ++m_next;
    }
    if (!m_failed && m_next == m_steps.size() && !m_received.isEmpty()) {
        fail(QStringLiteral("after the script's end the client sent \"%1\"").arg(shown(m_received)));
    }
}

bool ScriptPlayer::takeLine(QByteArray& line)
{
    const auto end = m_received.indexOf(kLineEnd);
    if (end < 0) {
        return false;
    }
    line = m_received.left(end);
    m_received.remove(0, end + kLineEnd.size());
    return true;
}

bool ScriptPlayer::takeMessageData()
{
    static const QByteArray terminator = QByteArrayLiteral("\r\n.\r\n");
    const auto end = m_received.indexOf(terminator);
    if (end < 0) {
        return false;
    }
    m_received.remove(0, end + terminator.size());
    return true;
}

void ScriptPlayer::trickleNextByte()
{
    const auto& step = m_steps.at(m_next);
    const auto bytes = step.line + kLineEnd;
    m_socket->write(bytes.mid(m_trickled, 1));
    m_socket->flush();
    if (++m_trickled < bytes.size()) {
        m_trickle.start(step.perByte);
        return;
    }
    ++m_next;
    advance();
}

void ScriptPlayer::clientLeft()
{
    m_trickle.stop();
    if (m_failed) {
        return;
    }
    m_gone = true;
    m_received += m_socket->readAll();
    advance();
    if (!m_failed && m_next < m_steps.size()) {
        fail(QStringLiteral("the client left before step %1 (%2)").arg(m_next + 1).arg(describe(m_steps.at(m_next))));
    }
}

void ScriptPlayer::fail(const QString& why)
{
    m_failed = true;
    m_trickle.stop();
    m_onFailure(why);
    m_socket->abort();
}

} // namespace ostrel::testing
