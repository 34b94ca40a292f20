#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// An account's settings object (accounts.settings_json). The store uses two
// keys: "signatureHtml" (the signature) and "_snoozes" (remote id → wake time
// as local ISO text). Every change keeps the other keys and the key order;
// new keys are appended. Each function raises DatabaseException when the
// stored text is not a JSON object.
namespace account_settings {

std::optional<QString> signature(const QString& settingsJson);
// A signature that is absent or blank after trimming removes the key; any
// other text is stored as given.
QString withSignature(const QString& settingsJson, const std::optional<QString>& signature);

QString withSnooze(const QString& settingsJson, const QString& remoteId, const QDateTime& until);
// Nothing when the settings hold no snooze object (there is nothing to write).
std::optional<QString> withoutSnooze(const QString& settingsJson, const QString& remoteId);
// Moves the snoozes of renamed messages (old id → new id) to their new ids;
// nothing when no snooze is moved.
std::optional<QString> withSnoozesRenamed(const QString& settingsJson, const QHash<QString, QString>& newIds);
// Remote ids whose wake time is at or before `now`, in stored order; values
// that are not date-time text are skipped.
QStringList dueSnoozes(const QString& settingsJson, const QDateTime& now);

} // namespace account_settings
} // namespace ostrel
