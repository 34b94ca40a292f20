#include "features/mail/presentation/engine/attachment_files.h"

#include "core/async/run_on_worker.h"
#include "core/errors/ostrel_exception.h"
#include "core/storage/private_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace ostrel {
namespace {

const QString kFallbackName = QStringLiteral("attachment");

bool isForbidden(QChar character)
{
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    return character.unicode() < 0x20 || character.unicode() == 0x7f || kForbidden.contains(character);
}

bool isDeviceName(const QString& name)
{
    static const QRegularExpression kDevice(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return kDevice.match(name).hasMatch();
}

QString writeWhole(const QString& directoryPath, const QString& name, const QByteArray& bytes)
{
    if (!private_files::makePrivateDirectory(directoryPath)) {
        throw OstrelException(QStringLiteral("Could not create the folder for saved attachments."));
    }
    const QDir directory(directoryPath);
    const auto path = directory.absoluteFilePath(name);
    // The name is made safe above; this makes sure of it.
    if (QFileInfo(path).absoluteDir() != directory) {
        throw OstrelException(QStringLiteral("Could not save %1: not a plain file name.").arg(name));
    }
    QSaveFile file(path);
    // Owner-only from the start: QSaveFile writes a new file and renames it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        throw OstrelException(QStringLiteral("Could not save %1: %2").arg(name, file.errorString()));
    }
    return path;
}

} // namespace

QString safeAttachmentName(const QString& filename)
{
    QString name;
    name.reserve(filename.size());
    for (const auto character : filename) {
        name.append(isForbidden(character) ? QLatin1Char('_') : character);
    }
    name.replace(QStringLiteral(".."), QStringLiteral("_"));
    // Windows drops trailing dots and spaces, which would change the name.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) {
        name.chop(1);
    }
    if (name.trimmed().isEmpty()) {
        return kFallbackName;
    }
    if (isDeviceName(name)) {
        name.prepend(QLatin1Char('_'));
    }
    return name;
}

QString attachmentDirectoryName(const QString& accountId)
{
    return QString::fromLatin1(QCryptographicHash::hash(accountId.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<QString> saveAttachmentFile(QString baseDirectory, QString accountId, QString filename, QByteArray bytes)
{
    const auto directory = QDir(baseDirectory).filePath(QStringLiteral("attachments/") + attachmentDirectoryName(accountId));
    const auto name = safeAttachmentName(filename);
    auto writing = runOnWorker([directory, name, bytes] { return writeWhole(directory, name, bytes); });
    co_return co_await std::move(writing);
}

} // namespace ostrel
