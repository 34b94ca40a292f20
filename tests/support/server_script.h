#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <cstdint>

namespace ostrel::testing {

// One connection of a scripted mail server, step by step: the lines it
// answers with and the lines it expects from the client, byte for byte
// (line ends are CRLF and left out here). LoopbackTlsServer::scripted plays
// it and fails the conversation at the first byte that differs.
class ServerScript {
public:
    struct Step {
        enum class Kind : std::uint8_t { send, expect, expectMessageData, trickle, hangUp };
        Kind kind;
        QByteArray line;
        std::chrono::milliseconds perByte{0};
    };

    // Writes a line.
    ServerScript& send(const QByteArray& line);
    // The client's next line must be exactly this.
    ServerScript& expect(const QByteArray& line);
    // SMTP DATA content: any lines up to the lone "." that ends it.
    ServerScript& expectMessageData();
    // Writes a line one byte at a time, waiting `perByte` before each.
    ServerScript& trickle(const QByteArray& line, std::chrono::milliseconds perByte);
    // Drops the connection without a word (a TCP reset, as a crash or a
    // network failure looks to the client).
    ServerScript& hangUp();

    const QList<Step>& steps() const { return m_steps; }

private:
    QList<Step> m_steps;
};

} // namespace ostrel::testing
