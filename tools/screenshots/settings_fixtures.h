#pragma once

#include <QWidget>

namespace ostrel {

// The settings page in the shell. Signed out: nothing stored. Signed in: a
// platform account, sync on, two mailboxes with signatures and an own AI
// provider's key in use.
enum class SettingsFixture { signedOut, signedIn };
QWidget* makeSettingsFixture(SettingsFixture fixture);

QWidget* makeSignInDialogFixture();
QWidget* makeSignatureDialogFixture();
QWidget* makeAiKeyDialogFixture();
// After "Test" reached the fixture's model server.
QWidget* makeLocalModelDialogFixture();
QWidget* makeRecoveryPhraseDialogFixture();
QWidget* makeRestorePhraseDialogFixture();
QWidget* makeLostPhraseDialogFixture();

} // namespace ostrel
