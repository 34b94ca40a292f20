/*
 * Converts between the text fields of the compose window and a stored draft. fieldsFromDraft and
 * fieldsFromSeed fill the fields on opening, and buildEditorDraft turns them back into a draft,
 * adding the reply data that the fields do not show. The functions share no state and work only
 * from their arguments.
 */
#include "features/composer/domain/editor_draft.h"

#include "features/mail/domain/draft_composer.h"

namespace ostrel {

namespace {

const QString kListSeparator = QStringLiteral(", ");

// The seed's value when it has one, else the draft's.
std::optional<QString> seedOrDraft(std::optional<QString> fromSeed, std::optional<QString> fromDraft)
{
    return fromSeed ? fromSeed : fromDraft;
}

// Lets an empty seed value count as absent, so that seedOrDraft falls back to the draft's.
std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

ComposerFields fieldsFromDraft(const LocalDraft& draft)
{
    return ComposerFields {
        .to = draft.to.join(kListSeparator),
        .cc = draft.cc.join(kListSeparator),
        .bcc = draft.bcc.join(kListSeparator),
        .subject = draft.subject.value_or(QString()),
        .body = draft.body,
    };
}

ComposerFields fieldsFromSeed(const ReplySeed& seed)
{
    return ComposerFields {
        .to = seed.to.join(kListSeparator),
        .cc = seed.cc.join(kListSeparator),
        .bcc = {},
        .subject = seed.subject,
        .body = QStringLiteral("\n\n") + seed.quoted,
    };
}

bool isBlank(const ComposerFields& fields)
{
    // Whitespace does not count, so the "\n\n" that fieldsFromSeed puts above an empty quotation
    // is still blank.
    for (const QString* text : {&fields.to, &fields.cc, &fields.bcc, &fields.subject, &fields.body}) {
        if (!text->trimmed().isEmpty()) {
            return false;
        }
    }
    return true;
}

LocalDraft buildEditorDraft(const EditorDraftInput& input)
{
    LocalDraft draft;
    draft.id = input.id;
    draft.accountId = input.sender;
    draft.status = input.status;
    draft.to = parseAddresses(input.fields.to);
    draft.cc = parseAddresses(input.fields.cc);
    draft.bcc = parseAddresses(input.fields.bcc);
    const QString subject = input.fields.subject.trimmed();
    if (!subject.isEmpty()) {
        draft.subject = subject;
    }
    draft.body = input.fields.body;
    // Plain pointers into the input, null when that origin is absent; they are used only within
    // this call.
    const ReplySeed* seed = input.seed ? &*input.seed : nullptr;
    const LocalDraft* stored = input.draft ? &*input.draft : nullptr;
    draft.kind = seed ? seed->kind : stored ? stored->kind : DraftKind::fresh;
    // The reply fields are settled one by one, not all from one origin: a seed with an empty
    // inReplyTo over a draft holding "m1" gives "m1", while kind still comes from the seed.
    draft.inReplyTo
        = seedOrDraft(seed ? unlessEmpty(seed->inReplyTo) : std::nullopt, stored ? stored->inReplyTo : std::nullopt);
    draft.threadRemoteId
        = seedOrDraft(seed ? seed->threadRemoteId : std::nullopt, stored ? stored->threadRemoteId : std::nullopt);
    draft.rfcInReplyTo
        = seedOrDraft(seed ? seed->rfcInReplyTo : std::nullopt, stored ? stored->rfcInReplyTo : std::nullopt);
    draft.forwardOf = seedOrDraft(seed ? seed->forwardOf : std::nullopt, stored ? stored->forwardOf : std::nullopt);
    // An empty list stands for no value here, so it does not wipe the stored references.
    if (seed && !seed->rfcReferences.isEmpty()) {
        draft.rfcReferences = seed->rfcReferences;
    } else if (stored) {
        draft.rfcReferences = stored->rfcReferences;
    }
    draft.includeSignature = input.includeSignature;
    draft.attachmentPaths = input.attachmentPaths;
    draft.updatedAt = input.now;
    return draft;
}

std::optional<QString> senderAmong(const QStringList& accounts, const std::optional<QString>& chosen,
                                   const std::optional<LocalDraft>& draft, const std::optional<ReplySeed>& seed)
{
    // Candidates in order of preference. The seed counts only when there is no draft. With
    // accounts a and b, a chosen c that is gone and a draft of b, the answer is b.
    QStringList candidates;
    if (chosen) {
        candidates.append(*chosen);
    }
    if (draft) {
        candidates.append(draft->accountId);
    } else if (seed) {
        candidates.append(seed->accountId);
    }
    for (const QString& candidate : candidates) {
        if (accounts.contains(candidate)) {
            return candidate;
        }
    }
    if (accounts.isEmpty()) {
        return std::nullopt;
    }
    return accounts.first();
}

} // namespace ostrel
