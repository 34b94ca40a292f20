#include "features/mail/data/gmail/gmail_payload_budget.h"

#include "core/json/json_fields.h"
#include "features/mail/data/mime/mime_budget.h"

#include <algorithm>
#include <vector>

namespace ostrel {

void GmailPayloadBudget::check(const QJsonObject& message)
{
    const auto partsKey = QStringLiteral("parts");
    const auto bodyKey = QStringLiteral("body");
    const auto sizeKey = QStringLiteral("size");
    std::vector<QJsonObject> waiting{objectField(message, QStringLiteral("payload"))};
    qint64 parts = 0;
    qint64 bytes = 0;
    while (!waiting.empty()) {
        const auto part = std::move(waiting.back());
        waiting.pop_back();
        // Multipart containers report 0; a negative size is Gmail's mistake, not a credit.
        bytes += std::max<qint64>(integerField(objectField(part, bodyKey), sizeKey, 0), 0);
        MimeBudget::checkSize(bytes);
        for (auto& child : objectList(part, partsKey)) {
            MimeBudget::checkPartCount(++parts);
            waiting.push_back(std::move(child));
        }
    }
}

} // namespace ostrel
