#include "raw_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ostrel::testing {
namespace {

enum class Behaviour { trickling, hangingUp, silent };

constexpr int kPollMs = 50;

} // namespace

struct RawHttpServer::State {
    Behaviour behaviour = Behaviour::silent;
    std::vector<QByteArray> pieces;
    QByteArray contentType = "text/plain";
    std::chrono::milliseconds interval{0};

    std::thread thread;
    quint16 port = 0;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    bool released = false;
    bool clientLeft = false;
    int requests = 0;
    int piecesSent = 0;

    bool isStopping() const
    {
        const std::lock_guard lock(mutex);
        return stopping;
    }

    void run(std::promise<quint16>& listening)
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            listening.set_exception(std::make_exception_ptr(std::runtime_error("cannot listen on 127.0.0.1")));
            return;
        }
        listening.set_value(server.serverPort());
        while (!isStopping()) {
            if (!server.waitForNewConnection(kPollMs)) {
                continue;
            }
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            while (socket && socket->state() == QAbstractSocket::ConnectedState && !isStopping()) {
                if (!readRequest(*socket)) {
                    break;
                }
                answer(*socket);
            }
        }
    }

    // Reads one request with its Content-Length body; false when the client
    // left or the server stops first.
    bool readRequest(QTcpSocket& socket)
    {
        QByteArray received;
        qsizetype headerEnd = -1;
        qsizetype length = 0;
        for (;;) {
            received += socket.readAll();
            if (headerEnd < 0 && (headerEnd = received.indexOf("\r\n\r\n")) >= 0) {
                for (const auto& line : received.left(headerEnd).split('\n')) {
                    if (line.toLower().startsWith("content-length:")) {
                        length = line.mid(15).trimmed().toLongLong();
                    }
                }
            }
            if (headerEnd >= 0 && received.size() >= headerEnd + 4 + length) {
                const std::lock_guard lock(mutex);
                ++requests;
                return true;
            }
            if (!waitForClient(socket)) {
                return false;
            }
        }
    }

    // Waits up to one poll for bytes from the client; false when it is gone
    // or the server stops.
    bool waitForClient(QTcpSocket& socket, int ms = kPollMs)
    {
        if (isStopping()) {
            return false;
        }
        socket.waitForReadyRead(ms);
        return socket.state() == QAbstractSocket::ConnectedState;
    }

    void answer(QTcpSocket& socket)
    {
        switch (behaviour) {
        case Behaviour::hangingUp:
            socket.close();
            return;
        case Behaviour::silent:
            while (waitForClient(socket)) {
            }
            return;
        case Behaviour::trickling:
            trickle(socket);
            return;
        }
    }

    void trickle(QTcpSocket& socket)
    {
        write(socket, "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nTransfer-Encoding: chunked\r\n\r\n");
        const auto count = int(pieces.size());
        for (int piece = 1; piece <= count; ++piece) {
            if (piece == count && !awaitRelease(socket)) {
                return noteClientLeft(socket);
            }
            const QByteArray& text = pieces[size_t(piece - 1)];
            write(socket, QByteArray::number(text.size(), 16) + "\r\n" + text + "\r\n");
            {
                const std::lock_guard lock(mutex);
                ++piecesSent;
            }
            changed.notify_all();
            if (piece < count && !pause(socket)) {
                return noteClientLeft(socket);
            }
        }
        write(socket, "0\r\n\r\n");
    }

    bool pause(QTcpSocket& socket)
    {
        const auto until = std::chrono::steady_clock::now() + interval;
        while (std::chrono::steady_clock::now() < until) {
            if (!waitForClient(socket, int(interval.count()))) {
                return false;
            }
        }
        return true;
    }

    bool awaitRelease(QTcpSocket& socket)
    {
        for (;;) {
            {
                const std::lock_guard lock(mutex);
                if (released) {
                    return true;
                }
            }
            if (!waitForClient(socket)) {
                return false;
            }
        }
    }

    void noteClientLeft(const QTcpSocket& socket)
    {
        if (socket.state() != QAbstractSocket::ConnectedState) {
            const std::lock_guard lock(mutex);
            clientLeft = true;
        }
        changed.notify_all();
    }

    static void write(QTcpSocket& socket, const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.waitForBytesWritten(kPollMs);
    }
};

RawHttpServer::RawHttpServer(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
    std::promise<quint16> listening;
    auto port = listening.get_future();
    auto* running = m_state.get();
    m_state->thread = std::thread([running, &listening] { running->run(listening); });
    try {
        m_state->port = port.get();
    } catch (...) {
        m_state->thread.join();
        throw;
    }
}

std::unique_ptr<RawHttpServer> RawHttpServer::trickling(int pieces, std::chrono::milliseconds interval)
{
    std::vector<QByteArray> texts;
    for (int piece = 1; piece <= pieces; ++piece) {
        texts.push_back("piece " + QByteArray::number(piece) + '\n');
    }
    return trickling(std::move(texts), interval, "text/plain");
}

std::unique_ptr<RawHttpServer> RawHttpServer::trickling(std::vector<QByteArray> pieces,
                                                        std::chrono::milliseconds interval, QByteArray contentType)
{
    auto state = std::make_unique<State>();
    state->behaviour = Behaviour::trickling;
    state->pieces = std::move(pieces);
    state->contentType = std::move(contentType);
    state->interval = interval;
    return std::unique_ptr<RawHttpServer>(new RawHttpServer(std::move(state)));
}

std::unique_ptr<RawHttpServer> RawHttpServer::hangingUp()
{
    auto state = std::make_unique<State>();
    state->behaviour = Behaviour::hangingUp;
    return std::unique_ptr<RawHttpServer>(new RawHttpServer(std::move(state)));
}

std::unique_ptr<RawHttpServer> RawHttpServer::silent()
{
    return std::unique_ptr<RawHttpServer>(new RawHttpServer(std::make_unique<State>()));
}

RawHttpServer::~RawHttpServer()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->thread.join();
}

QUrl RawHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_state->port).arg(path));
}

int RawHttpServer::requestsReceived() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

int RawHttpServer::piecesSent() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->piecesSent;
}

bool RawHttpServer::lastPieceSent() const
{
    return piecesSent() == int(m_state->pieces.size());
}

void RawHttpServer::releaseLastPiece()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->released = true;
}

bool RawHttpServer::waitUntilClientLeft(std::chrono::seconds deadline) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, deadline, [this] { return m_state->clientLeft; });
}

} // namespace ostrel::testing
