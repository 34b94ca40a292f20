#include "features/mail/presentation/screen_logic/inbox_texts.h"

#include "core/text/invisible_characters.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace ostrel {

QString shortDate(const std::optional<QDateTime>& date, const QDateTime& now)
{
    if (!date) {
        return {};
    }
    const QDateTime local = date->toLocalTime();
    if (local.date() == now.toLocalTime().date()) {
        return QStringLiteral("%1:%2").arg(local.time().hour()).arg(local.time().minute(), 2, 10, QLatin1Char('0'));
    }
    // English month names whatever the machine's language.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(local.date(), QStringLiteral("MMM d"));
}

QString partOfDay(int hour)
{
    if (hour < 12) {
        return QStringLiteral("morning");
    }
    if (hour < 18) {
        return QStringLiteral("afternoon");
    }
    return QStringLiteral("evening");
}

QString greetingName(const std::optional<QString>& accountName, const QString& address)
{
    const QString source = accountName ? *accountName : address.section(QLatin1Char('@'), 0, 0);
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList words = source.trimmed().split(whitespace, Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return QStringLiteral("there");
    }
    QString first = words.first();
    first[0] = first[0].toUpper();
    return first;
}

QString subjectText(const std::optional<QString>& subject)
{
    // Rows paint the subject themselves: no direction override may reorder it.
    const QString text = withoutDirectionControls(subject.value_or(QString()));
    return text.trimmed().isEmpty() ? QStringLiteral("(no subject)") : text;
}

QString narrowInboxTitle(const QStringList& accounts)
{
    return accounts.size() == 1 ? accounts.first() : QStringLiteral("All inboxes (%1)").arg(accounts.size());
}

QString inboxZeroLine(int screeningCount)
{
    if (screeningCount == 0) {
        return QStringLiteral("Inbox zero.");
    }
    return QStringLiteral("Inbox zero. %1 sender%2 waiting in Screening.")
        .arg(screeningCount)
        .arg(screeningCount == 1 ? QString() : QStringLiteral("s"));
}

std::optional<QString> newArrivalNotice(int previous, int current)
{
    if (current <= 0 || current == previous) {
        return std::nullopt;
    }
    return current == 1 ? QStringLiteral("New message.") : QStringLiteral("%1 new messages.").arg(current);
}

std::optional<ImapConfig> imapConfigFromForm(const QString& email, const QString& server, const QString& username,
                                             const QString& password)
{
    const QString trimmedEmail = email.trimmed();
    if (trimmedEmail.isEmpty()) {
        return std::nullopt;
    }
    ImapConfig config;
    config.email = trimmedEmail.toLower();
    config.imapHost = server.trimmed();
    config.imapPort = 993;
    const QString trimmedUser = username.trimmed();
    config.username = trimmedUser.isEmpty() ? trimmedEmail : trimmedUser;
    config.password = password;
    config.smtpPort = 465;
    return config;
}

} // namespace ostrel
