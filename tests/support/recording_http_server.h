#pragma once

#include <QUrl>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::testing {

// One request as it arrived on the wire.
struct RecordedRequest {
    std::string method;
    // The decoded path, without the query.
    std::string path;
    // The request target exactly as the client sent it (path and query).
    std::string target;
    // Decoded query parameters.
    std::multimap<std::string, std::string> query;
    // Header names in lower case.
    std::multimap<std::string, std::string> headers;
    std::string body;
    // The client's port: requests that share it came over one connection.
    int remotePort = 0;

    // The first value of a header or query parameter, empty when absent.
    std::string header(const std::string& name) const;
    std::string queryValue(const std::string& name) const;
};

struct CannedResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // Sent as the "Location" header when not empty (redirects).
    std::string location;
};

// A loopback HTTP server on 127.0.0.1 (a port chosen by the system) that
// plays a REST service from scripted replies and records every request. It
// runs on its own thread and stops when destroyed.
class RecordingHttpServer {
public:
    RecordingHttpServer();
    ~RecordingHttpServer();
    RecordingHttpServer(const RecordingHttpServer&) = delete;
    RecordingHttpServer& operator=(const RecordingHttpServer&) = delete;

    // "http://127.0.0.1:<port>".
    QUrl origin() const;
    // The absolute address of `pathAndQuery` on this server.
    std::string address(const std::string& pathAndQuery) const;

    // Queues a reply for `method` on `path`, as sent or decoded (the query is
    // not matched).
    // Replies are used in order; the last one repeats. A request without a
    // scripted reply is answered 500 "unexpected request" (and recorded).
    void reply(const std::string& method, const std::string& path, CannedResponse response);
    // A 200 JSON reply.
    void replyJson(const std::string& method, const std::string& path, std::string json);

    std::vector<RecordedRequest> requests() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace ostrel::testing
