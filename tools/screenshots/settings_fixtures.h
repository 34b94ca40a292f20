#pragma once

#include <QWidget>

namespace ostrel {

// The settings page in the shell. Signed out: nothing stored. Signed in: a
// platform account, sync on, two mailboxes with signatures and an own AI
// provider's key in use.
enum class SettingsFixture { signedOut, signedIn };
QWidget* makeSettingsFixture(SettingsFixture fixture);

QWidget* makeSignInDialogFixture();
// With a signature, or empty (the field's sample and "No signature.").
QWidget* makeSignatureDialogFixture(bool empty = false);
QWidget* makeAiKeyDialogFixture();
// After "Test" reached the fixture's model server.
QWidget* makeLocalModelDialogFixture();
QWidget* makeRecoveryPhraseDialogFixture();
QWidget* makeRestorePhraseDialogFixture();
QWidget* makeLostPhraseDialogFixture();

} // namespace ostrel
