#pragma once

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <memory>
#include <vector>

namespace ostrel::testing {

// A loopback HTTP/1.1 peer on 127.0.0.1 (a port chosen by the system) for
// what a well-behaved server never does. It runs on its own thread, reads
// each request whole, then behaves as made:
// - trickling: a chunked 200 body of `pieces` pieces ("piece 1\n", …), one
//   every `interval`, holding the last one until releaseLastPiece(); it
//   stops as soon as the client goes away;
// - hangingUp: closes the connection without answering;
// - silent: keeps the connection open and never answers.
// It stops when destroyed.
class RawHttpServer {
public:
    static std::unique_ptr<RawHttpServer> trickling(int pieces, std::chrono::milliseconds interval);
    // The same with the given pieces and content type.
    static std::unique_ptr<RawHttpServer> trickling(std::vector<QByteArray> pieces, std::chrono::milliseconds interval,
                                                    QByteArray contentType);
    static std::unique_ptr<RawHttpServer> hangingUp();
    static std::unique_ptr<RawHttpServer> silent();
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    // "http://127.0.0.1:<port>" + `path`.
    QUrl url(const QString& path = QStringLiteral("/")) const;

    int requestsReceived() const;
    int piecesSent() const;
    bool lastPieceSent() const;
    void releaseLastPiece();
    // Waits until a trickling client went away before the body was complete,
    // for at most `deadline`; false when it did not.
    bool waitUntilClientLeft(std::chrono::seconds deadline) const;

private:
    struct State;
    explicit RawHttpServer(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

} // namespace ostrel::testing
