#pragma once

#include <QByteArray>
#include <QString>

namespace ostrel {

// A file to send: its name without directories and its whole content.
struct DraftAttachmentData {
    QString name;
    QByteArray bytes;

    bool operator==(const DraftAttachmentData&) const = default;
};

} // namespace ostrel
