#pragma once

#include "core/theme/ostrel_dialog.h"

#include <optional>

class QPlainTextEdit;

namespace ostrel {

// "Restore from recovery phrase": the 12 words typed or pasted into a
// field of up to three lines. "Restore" with any text hands it out as
// typed (the vault normalises it); with none it closes without a choice.
class RestorePhraseDialog : public OstrelDialog {
    Q_OBJECT
public:
    explicit RestorePhraseDialog(QWidget* parent = nullptr);

    QPlainTextEdit* field() const { return m_field; }
    QPushButton* restoreButton() const { return m_restore; }

    const std::optional<QString>& outcome() const { return m_phrase; }

private:
    void submit();

    QPlainTextEdit* m_field;
    QPushButton* m_restore;
    std::optional<QString> m_phrase;
};

} // namespace ostrel
