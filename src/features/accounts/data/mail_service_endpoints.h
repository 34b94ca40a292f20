#pragma once

#include "features/accounts/data/google_auth.h"
#include "features/accounts/data/microsoft_auth.h"
#include "features/mail/data/gmail/gmail_api.h"
#include "features/mail/data/graph/graph_api.h"

#include <QUrl>

namespace ostrel {

// Where the mail services live: the public hosts by default; tests point
// them at loopback servers.
struct MailServiceEndpoints {
    QUrl gmail = GmailApi::defaultOrigin();
    QUrl graph = GraphApi::defaultOrigin();
    QUrl googleAuth = GoogleAuth::defaultOrigin();
    // Where Google's sign-in page lives (the token endpoint is googleAuth).
    QUrl googleSignIn = QUrl(QStringLiteral("https://accounts.google.com"));
    QUrl microsoftAuth = MicrosoftAuth::defaultOrigin();
};

} // namespace ostrel
