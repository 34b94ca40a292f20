#pragma once

#include <QString>

namespace ostrel {

// The system text and the prompt a local model receives.
struct LocalPrompt {
    QString system;
    QString prompt;

    bool operator==(const LocalPrompt&) const = default;
};

// "Improve writing": the draft rewritten and corrected.
LocalPrompt localRewritePrompt(const QString& text);
// A writing action: the instruction, quoted as typed, applied to the draft.
LocalPrompt localComposePrompt(const QString& text, const QString& instruction);

} // namespace ostrel
