#pragma once

#include <QString>

#include <chrono>

namespace ostrel {

// What libetpan's result codes mean, since it has no text for its IMAP codes
// (and its SMTP text misses the authentication ones).
QString imapErrorText(int code);
QString smtpErrorText(int code);

// Whether an IMAP code means the server answered NO or BAD to a command, so
// that its response text says why.
bool isImapCommandRefusal(int code);

// "The IMAP server mail.example.org did not answer in time: SELECT INBOX was
// given up after 300 s." for an operation stopped by its deadline.
QString lateAnswerText(const QString& service, const QString& host, const QString& step,
                       std::chrono::milliseconds limit);

// "The IMAP server mail.example.org sent more than 192 MB: UID FETCH 5
// BODY.PEEK[] was given up." for an operation stopped by its read budget.
QString oversizedAnswerText(const QString& service, const QString& host, const QString& step, qint64 limit);

} // namespace ostrel
