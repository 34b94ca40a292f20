#include "features/mail/data/imap/deadline_stream.h"

namespace ostrel {

namespace {

// The data of the layer put over libetpan's TLS layer.
struct DeadlineLayer {
    mailstream_low* inner;
    std::shared_ptr<const OperationDeadline> deadline;
    std::shared_ptr<ReadBudget> readBudget;
    std::chrono::seconds waitLimit;
};

DeadlineLayer& layerOf(mailstream_low* low)
{
    return *static_cast<DeadlineLayer*>(low->data);
}

// Whether the operation may still wait for the server; if so, the inner
// layer's time limit is set to what is left.
bool mayWait(DeadlineLayer& layer)
{
    if (layer.deadline->passed() || layer.readBudget->exceeded()) {
        return false;
    }
    mailstream_low_set_timeout(layer.inner, time_t(layer.deadline->nextWait(layer.waitLimit).count()));
    return true;
}

ssize_t readWithin(mailstream_low* low, void* buffer, size_t count)
{
    auto& layer = layerOf(low);
    if (!mayWait(layer)) {
        return -1;
    }
    const auto read = mailstream_low_read(layer.inner, buffer, count);
    // What came beyond the budget is dropped before libetpan keeps it.
    return read > 0 && !layer.readBudget->take(read) ? -1 : read;
}

ssize_t writeWithin(mailstream_low* low, const void* buffer, size_t count)
{
    auto& layer = layerOf(low);
    return mayWait(layer) ? mailstream_low_write(layer.inner, buffer, count) : -1;
}

int closeInner(mailstream_low* low)
{
    return mailstream_low_close(layerOf(low).inner);
}

int innerSocket(mailstream_low* low)
{
    return mailstream_low_get_fd(layerOf(low).inner);
}

// The layer was allocated here, not by libetpan, so it is freed here too
// (on Windows a block must go back to the runtime it came from).
void freeLayers(mailstream_low* low)
{
    auto* layer = &layerOf(low);
    mailstream_low_free(layer->inner);
    delete layer;
    delete low;
}

void cancelInner(mailstream_low* low)
{
    mailstream_low_cancel(layerOf(low).inner);
}

struct mailstream_cancel* innerCancel(mailstream_low* low)
{
    return mailstream_low_get_cancel(layerOf(low).inner);
}

carray* innerCertificates(mailstream_low* low)
{
    return mailstream_low_get_certificate_chain(layerOf(low).inner);
}

mailstream_low_driver kDeadlineDriver{
    .mailstream_read = readWithin,
    .mailstream_write = writeWithin,
    .mailstream_close = closeInner,
    .mailstream_get_fd = innerSocket,
    .mailstream_free = freeLayers,
    .mailstream_cancel = cancelInner,
    .mailstream_get_cancel = innerCancel,
    .mailstream_get_certificate_chain = innerCertificates,
    .mailstream_setup_idle = nullptr,
    .mailstream_unsetup_idle = nullptr,
    .mailstream_interrupt_idle = nullptr,
};

} // namespace

void limitStreamTo(mailstream* stream, std::shared_ptr<const OperationDeadline> deadline,
                   std::shared_ptr<ReadBudget> readBudget, std::chrono::seconds waitLimit)
{
    auto* inner = mailstream_get_low(stream);
    auto* low = new mailstream_low{
        .data = new DeadlineLayer{.inner = inner, .deadline = std::move(deadline),
                                .readBudget = std::move(readBudget),
                                .waitLimit = waitLimit},
        .driver = &kDeadlineDriver,
        .privacy = 1,
        .identifier = nullptr,
        .timeout = 0,
        .logger = nullptr,
        .logger_context = nullptr,
    };
    mailstream_set_low(stream, low);
}

} // namespace ostrel
