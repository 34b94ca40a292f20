#include "recording_http_server.h"

#include <httplib.h>

#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ostrel::testing {
namespace {

std::string lowerCase(std::string text)
{
    for (auto& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string firstValue(const std::multimap<std::string, std::string>& values, const std::string& key)
{
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

} // namespace

std::string RecordedRequest::header(const std::string& name) const
{
    return firstValue(headers, lowerCase(name));
}

std::string RecordedRequest::queryValue(const std::string& name) const
{
    return firstValue(query, name);
}

struct RecordingHttpServer::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::vector<RecordedRequest> requests;
    std::map<std::string, std::deque<CannedResponse>> replies;

    void handle(const httplib::Request& request, httplib::Response& response)
    {
        RecordedRequest recorded{.method = request.method, .path = request.path, .target = request.target,
                                 .body = request.body, .remotePort = request.remote_port};
        for (const auto& [name, value] : request.params) {
            recorded.query.emplace(name, value);
        }
        for (const auto& [name, value] : request.headers) {
            // cpp-httplib adds the peer's address as a pseudo header.
            if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
                recorded.headers.emplace(lowerCase(name), value);
            }
        }

        CannedResponse reply{.status = 500, .body = "unexpected request", .contentType = "text/plain"};
        {
            const std::lock_guard lock(mutex);
            requests.push_back(std::move(recorded));
            // Scripts name either the path as sent (percent-encoded) or decoded.
            const auto rawPath = request.target.substr(0, request.target.find('?'));
            auto scripted = replies.find(request.method + ' ' + rawPath);
            if (scripted == replies.end()) {
                scripted = replies.find(request.method + ' ' + request.path);
            }
            if (scripted != replies.end() && !scripted->second.empty()) {
                reply = scripted->second.front();
                if (scripted->second.size() > 1) {
                    scripted->second.pop_front();
                }
            }
        }
        response.status = reply.status;
        if (!reply.location.empty()) {
            response.set_header("Location", reply.location);
        }
        if (!reply.body.empty()) {
            response.set_content(reply.body, reply.contentType);
        }
    }
};

RecordingHttpServer::RecordingHttpServer()
    : m_state(std::make_unique<State>())
{
    auto* state = m_state.get();
    const auto handler = [state](const httplib::Request& request, httplib::Response& response) {
        state->handle(request, response);
    };
    const std::string any = ".*";
    state->server.Get(any, handler);
    state->server.Post(any, handler);
    state->server.Put(any, handler);
    state->server.Patch(any, handler);
    state->server.Delete(any, handler);
    state->port = state->server.bind_to_any_port("127.0.0.1");
    if (state->port <= 0) {
        throw std::runtime_error("the test HTTP server could not bind to 127.0.0.1");
    }
    state->thread = std::thread([state] { state->server.listen_after_bind(); });
    // stop() is ignored until the accept loop has started, so a server
    // destroyed right away would otherwise never end its thread.
    while (!state->server.is_running()) {
        std::this_thread::yield();
    }
}

RecordingHttpServer::~RecordingHttpServer()
{
    m_state->server.stop();
    m_state->thread.join();
}

QUrl RecordingHttpServer::origin() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_state->port));
}

std::string RecordingHttpServer::address(const std::string& pathAndQuery) const
{
    return "http://127.0.0.1:" + std::to_string(m_state->port) + pathAndQuery;
}

void RecordingHttpServer::reply(const std::string& method, const std::string& path, CannedResponse response)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->replies[method + ' ' + path].push_back(std::move(response));
}

void RecordingHttpServer::replyJson(const std::string& method, const std::string& path, std::string json)
{
    reply(method, path, CannedResponse{.body = std::move(json)});
}

std::vector<RecordedRequest> RecordingHttpServer::requests() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

} // namespace ostrel::testing
