#pragma once

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

namespace ostrel::testing {

// Appends every item of a stream to `read`, in order, to the stream's end;
// what was read stays there when the stream fails. With `stopAfter`, `stop`
// is called once that many items are in (to cancel the stream, say).
template <typename Item>
QCoro::Task<void> readInto(QCoro::AsyncGenerator<Item> items, QList<Item>* read, qsizetype stopAfter = -1,
                           std::function<void()> stop = {})
{
    auto item = co_await items.begin();
    while (item != items.end()) {
        read->append(*item);
        if (read->size() == stopAfter && stop) {
            stop();
        }
        co_await ++item;
    }
}

// Every item of a stream, read as readInto() does.
template <typename Item>
QCoro::Task<QList<Item>> readAll(QCoro::AsyncGenerator<Item> items, qsizetype stopAfter = -1,
                                 std::function<void()> stop = {})
{
    QList<Item> read;
    co_await readInto(std::move(items), &read, stopAfter, std::move(stop));
    co_return read;
}

} // namespace ostrel::testing
