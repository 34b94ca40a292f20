#include "core/notifications/windows_toast.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <memory>

namespace ostrel {

namespace {

const QString kTitle = QStringLiteral("Ostrel");
const QString kApplicationId = QStringLiteral("email.ostrel.client");

} // namespace

QString escapeToastXml(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return escaped;
}

QString buildToastScript(const QString& text)
{
    const QString document = QStringLiteral("<toast><visual><binding template=\"ToastGeneric\"><text>%1</text>"
                                            "<text>%2</text></binding></visual></toast>")
                                 .arg(escapeToastXml(kTitle), escapeToastXml(text));
    return QStringLiteral("[Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, "
                          "ContentType = WindowsRuntime] | Out-Null\n"
                          "[Windows.Data.Xml.Dom.XmlDocument, Windows.Data.Xml.Dom.XmlDocument, "
                          "ContentType = WindowsRuntime] | Out-Null\n"
                          "$xml = New-Object Windows.Data.Xml.Dom.XmlDocument\n"
                          "$xml.LoadXml('")
        + document + QStringLiteral("')\n[Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier('")
        + kApplicationId + QStringLiteral("').Show([Windows.UI.Notifications.ToastNotification]::new($xml))\n");
}

QCoro::Task<void> showWindowsToast(QString text)
{
    // Owned here and deleted later: the coroutine resumes inside the
    // process's own signal.
    const std::unique_ptr<QProcess, void (*)(QProcess*)> process(new QProcess, [](QProcess* p) { p->deleteLater(); });
    const QStringList arguments = {QStringLiteral("-NoProfile"),    QStringLiteral("-NonInteractive"),
                                   QStringLiteral("-WindowStyle"),  QStringLiteral("Hidden"),
                                   QStringLiteral("-Command"),      buildToastScript(text)};
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Looked up first: an awaited start of a missing program only gives up
    // after its time limit.
    const QString powershell = QStandardPaths::findExecutable(QStringLiteral("powershell"));
    if (powershell.isEmpty()) {
        co_return;
    }
    process->setProgram(powershell);
    process->setArguments(arguments);
    auto started = qCoro(*process).start(QIODevice::ReadOnly);
    if (!co_await std::move(started)) {
        co_return;
    }
    if (process->state() != QProcess::NotRunning) {
        co_await qCoro(process.get(), &QProcess::finished);
    }
}

QCoro::Task<void> WindowsToastNotifications::showNewMail(QString text)
{
    return showWindowsToast(std::move(text));
}

} // namespace ostrel
