#pragma once

#include "features/accounts/data/mail_service_endpoints.h"
#include "features/ai/data/intelligence_api.h"
#include "features/platform/data/platform_api.h"

#include <QString>

#include <optional>

namespace ostrel {

// Where the graph keeps its files and secrets, and which servers it talks
// to. The defaults are the product's; tests and the demo profile give their own.
struct ObjectGraphSettings {
    // The application-data directory: "mail.db" lives here, and "opened",
    // the attachments the user opened this run.
    QString dataDirectory;
    // The owner name of the entries in the credential storage.
    QString secureStoreService = QStringLiteral("email.ostrel.client");
    MailServiceEndpoints endpoints;
    // The maker's platform and hosted AI services.
    QUrl platformUrl = PlatformApi::defaultBaseUrl();
    QUrl intelligenceUrl = IntelligenceApi::defaultBaseUrl();
    // A private CA that TLS peers may also be signed by (tests, the demo).
    std::optional<QString> extraCaFile;

    // The per-user application-data directory and the built-in servers.
    static ObjectGraphSettings standard();
};

} // namespace ostrel
