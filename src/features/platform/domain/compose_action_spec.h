#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace ostrel {

// One writing action of the compose window: a built-in one (no id), a custom
// one stored on the platform service (its id), or the "New action…" entry.
struct ComposeActionSpec {
    std::optional<QString> id;
    QString name;
    QString instruction;

    // Reads one JSON object {"id": text or null, "name": text, "instruction":
    // text}. Raises JsonFormatException when the text is not such an object.
    static ComposeActionSpec fromJson(QByteArrayView json);

    bool operator==(const ComposeActionSpec&) const = default;
};

// The writing actions every compose window offers, in menu order.
const QList<ComposeActionSpec>& builtInComposeActions();

} // namespace ostrel
