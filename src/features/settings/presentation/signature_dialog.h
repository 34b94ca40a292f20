#pragma once

#include "core/theme/ostrel_dialog.h"

#include <optional>

class QPlainTextEdit;

namespace ostrel {

class SignaturePreview;

// What the signature dialog decided for its account: the signature exactly
// as typed (a blank one removes it), or none to remove it.
struct SignatureChange {
    std::optional<QString> signature;
};

// "Signature for <account>": the signature's HTML in a code field that
// grows from 4 to 8 lines, and under it the live preview, following every
// keystroke. "Save", "Remove signature" or "Cancel".
class SignatureDialog : public OstrelDialog {
    Q_OBJECT
public:
    SignatureDialog(const QString& account, const QString& current, QWidget* parent = nullptr);

    QPlainTextEdit* field() const { return m_field; }
    SignaturePreview* preview() const { return m_preview; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Set when the dialog closed with "Save" or "Remove signature".
    const std::optional<SignatureChange>& outcome() const { return m_change; }

private:
    void finishWith(SignatureChange change);
    // Between 4 and 8 lines of the text, then it scrolls.
    void fitField();

    QPlainTextEdit* m_field;
    SignaturePreview* m_preview;
    QPushButton* m_remove;
    QPushButton* m_cancel;
    QPushButton* m_save;
    std::optional<SignatureChange> m_change;
};

} // namespace ostrel
