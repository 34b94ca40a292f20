#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ostrel {

// An attachment downloaded for opening or saving.
struct FetchedAttachment {
    // The name as the user sees it: invisible characters removed.
    QString fileName;
    QByteArray bytes;
    // Set for programs and scripts (what kind, for the warning): these are
    // never opened, only saved where the user chooses.
    std::optional<QString> runnableKind;
    QString accountId;
    QString senderAddress;
};

// The name of an attachment as shown and saved: the sender's name without
// the characters that show nothing but change how it reads (a right-to-left
// override makes "invoice<U+202E>fdp.exe" look like a PDF).
QString shownAttachmentName(const QString& filename);

// The downloaded attachment with its shown name and, for programs and
// scripts, their kind.
FetchedAttachment fetchedAttachment(const QString& filename, QByteArray bytes, QString accountId,
                                    QString senderAddress);

// A file name that stays inside the directory it is joined to on every
// platform: invisible characters are removed, path separators, the characters Windows forbids and control
// characters become "_", every ".." becomes "_", a name of dots only or an
// empty one becomes "attachment", and a Windows device name (CON, NUL, COM1
// …) gets a leading "_".
QString safeAttachmentName(const QString& filename);

// The account's sub-directory of saved attachments: the lower-case hex form
// of the SHA-256 of its id, so the id's own characters never reach a path.
QString attachmentDirectoryName(const QString& accountId);

// Writes an attachment to open whole to <base>/attachments/<account
// directory>/<safe name>, through a temporary file renamed into place (an
// existing file of that name is replaced only by a complete one), marked as
// downloaded from the internet. Returns the full path; raises when the
// directory or the file cannot be written, and for a program or script:
// those are only saved where the user chooses.
QCoro::Task<QString> saveAttachmentToOpen(QString baseDirectory, FetchedAttachment attachment);

// Writes the attachment whole to `path`, which the user chose, marked as
// downloaded from the internet.
QCoro::Task<void> saveAttachmentAs(FetchedAttachment attachment, QString path);

} // namespace ostrel
