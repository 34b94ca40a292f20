#pragma once

#include "support/recording_http_server.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ostrel::testing {

// Awaits any task and drops its value, so tables of client calls share one type.
template <typename T>
QCoro::Task<void> discardResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// One client call and the single request it must put on the wire.
template <typename Api>
struct WireCase {
    std::string name;
    std::function<QCoro::Task<void>(Api*)> call;
    std::string method;
    // Path and query exactly as sent.
    std::string target;
    // The exact JSON text; empty for a request without content.
    std::string body;
};

template <typename Api>
std::string wireCaseName(const ::testing::TestParamInfo<WireCase<Api>>& info)
{
    return info.param.name;
}

// The request carries the first token, and a JSON content type exactly when
// it has a body.
inline void expectWire(const RecordedRequest& request, const std::string& method, const std::string& target,
                       const std::string& body)
{
    EXPECT_EQ(request.method, method);
    EXPECT_EQ(request.target, target);
    EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.header("Content-Type"), body.empty() ? "" : "application/json");
}

} // namespace ostrel::testing
