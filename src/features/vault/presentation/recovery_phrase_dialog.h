#pragma once

#include "core/theme/ostrel_dialog.h"

#include <memory>

class QLabel;

namespace ostrel {

class SecretClipboard;

// "Your recovery phrase": the new phrase, selectable, with "Copy" and "I
// wrote it down". Only that button closes it: Escape and the window's close
// button do nothing, so the phrase is not lost by a slip. The phrase goes to
// the clipboard only through "Copy".
class RecoveryPhraseDialog : public OstrelDialog {
    Q_OBJECT
public:
    RecoveryPhraseDialog(const QString& phrase, std::shared_ptr<SecretClipboard> clipboard, QWidget* parent = nullptr);

    QLabel* phraseBox() const { return m_phrase; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* doneButton() const { return m_done; }

    // Escape and the window's close button end here, and do nothing.
    void reject() override;

private:
    QLabel* m_phrase;
    QPushButton* m_copy;
    QPushButton* m_done;
};

} // namespace ostrel
