#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace ostrel {

// A file name that stays inside the directory it is joined to on every
// platform: path separators, the characters Windows forbids and control
// characters become "_", every ".." becomes "_", a name of dots only or an
// empty one becomes "attachment", and a Windows device name (CON, NUL, COM1
// …) gets a leading "_".
QString safeAttachmentName(const QString& filename);

// The account's sub-directory of saved attachments: the lower-case hex form
// of the SHA-256 of its id, so the id's own characters never reach a path.
QString attachmentDirectoryName(const QString& accountId);

// Writes the bytes whole to <base>/attachments/<account directory>/<safe
// name>, through a temporary file renamed into place (an existing file of
// that name is replaced only by a complete one). Returns the full path;
// raises when the directory or the file cannot be written.
QCoro::Task<QString> saveAttachmentFile(QString baseDirectory, QString accountId, QString filename, QByteArray bytes);

} // namespace ostrel
