#pragma once

#include <QByteArray>

namespace ostrel {

// An HTTP answer as it arrived; callers judge the status themselves.
struct HttpResponse {
    int status = 0;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status <= 299; }
};

} // namespace ostrel
