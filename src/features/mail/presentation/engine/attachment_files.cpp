#include "features/mail/presentation/engine/attachment_files.h"

#include "core/async/run_on_worker.h"
#include "core/desktop/download_mark.h"
#include "core/errors/ostrel_exception.h"
#include "core/storage/private_files.h"
#include "core/text/invisible_characters.h"
#include "features/mail/domain/runnable_file.h"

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

// The sniffed types all announce themselves in their first bytes.
constexpr qsizetype kSniffedBytes = 64;

void writeFile(const QString& path, const QString& name, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Owner-only from the start: QSaveFile writes a new file and renames it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        throw OstrelException(QStringLiteral("Could not save %1: %2").arg(name, file.errorString()));
    }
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
    writeFile(path, name, bytes);
    return path;
}

QString accountFolder(const QString& baseDirectory, const QString& accountId)
{
    return QDir(baseDirectory).filePath(QStringLiteral("attachments/") + attachmentDirectoryName(accountId));
}

} // namespace

QString shownAttachmentName(const QString& filename)
{
    QString shown = withoutInvisibleCharacters(filename);
    for (auto& character : shown) {
        if (character.category() == QChar::Other_Control) {
            character = QLatin1Char('_');
        }
    }
    return shown.trimmed();
}

FetchedAttachment fetchedAttachment(const QString& filename, QByteArray bytes, QString accountId,
                                    QString senderAddress)
{
    // Judged by the name it is saved under, which is what the system goes by.
    auto kind = runnableKind(safeAttachmentName(filename), bytes.left(kSniffedBytes));
    return {.fileName = shownAttachmentName(filename),
            .bytes = std::move(bytes),
            .runnableKind = std::move(kind),
            .accountId = std::move(accountId),
            .senderAddress = std::move(senderAddress)};
}

QString safeAttachmentName(const QString& filename)
{
    QString name;
    name.reserve(filename.size());
    for (const auto character : shownAttachmentName(filename)) {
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

QCoro::Task<QString> saveAttachmentToOpen(QString baseDirectory, FetchedAttachment attachment)
{
    if (attachment.runnableKind) {
        throw OstrelException(QStringLiteral("%1 is %2 and is not opened from mail.")
                                  .arg(attachment.fileName, *attachment.runnableKind));
    }
    const auto directory = accountFolder(baseDirectory, attachment.accountId);
    const auto name = safeAttachmentName(attachment.fileName);
    auto writing = runOnWorker([directory, name, attachment] {
        const auto path = writeWhole(directory, name, attachment.bytes);
        markAsDownloaded(path, attachment.senderAddress);
        return path;
    });
    co_return co_await std::move(writing);
}

QCoro::Task<void> saveAttachmentAs(FetchedAttachment attachment, QString path)
{
    auto writing = runOnWorker([attachment, path] {
        writeFile(path, QFileInfo(path).fileName(), attachment.bytes);
        markAsDownloaded(path, attachment.senderAddress);
    });
    co_await std::move(writing);
}

} // namespace ostrel
