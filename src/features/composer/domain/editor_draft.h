#pragma once

#include "features/mail/domain/local_draft.h"
#include "features/mail/domain/reply_seed.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace ostrel {

// The five text fields of the compose window, as typed.
struct ComposerFields {
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString body;

    bool operator==(const ComposerFields&) const = default;
};

// The fields a reopened draft starts with: its address lists joined with ", ".
ComposerFields fieldsFromDraft(const LocalDraft& draft);
// The fields a reply or forward starts with: the body is two empty lines
// above the quotation, so the user types above it.
ComposerFields fieldsFromSeed(const ReplySeed& seed);
// True when every field is empty after trimming.
bool isBlank(const ComposerFields& fields);

// The mailbox the compose window sends from among the connected `accounts`:
// the one chosen so far while it is still connected, else the one the
// reopened draft or the answered message belongs to, else the first; none
// without mailboxes.
std::optional<QString> senderAmong(const QStringList& accounts, const std::optional<QString>& chosen,
                                   const std::optional<LocalDraft>& draft, const std::optional<ReplySeed>& seed);

// Everything the compose window knows when it stores its message.
struct EditorDraftInput {
    QString id;
    QString sender;
    QString status;
    ComposerFields fields;
    bool includeSignature = true;
    QStringList attachmentPaths;
    // What the window was opened from; the seed's reply fields win over the draft's.
    std::optional<LocalDraft> draft;
    std::optional<ReplySeed> seed;
    QDateTime now;
};

// The stored draft of the compose window: addresses split, the subject
// trimmed (absent when empty), the body exactly as typed, no send time.
LocalDraft buildEditorDraft(const EditorDraftInput& input);

} // namespace ostrel
