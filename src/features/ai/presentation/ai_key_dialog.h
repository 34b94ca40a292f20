#pragma once

#include "core/theme/ostrel_dialog.h"

#include <optional>

class QComboBox;
class QLineEdit;

namespace ostrel {

// An own provider's key as the dialog hands it out, trimmed.
struct AiKeyChoice {
    QString provider;
    QString key;
};

// "Connect my own AI": the provider, its key in a field that shows only
// bullets, and what using it means. "I understand, save key" with a key
// hands both out; with an empty key it closes without a choice.
class AiKeyDialog : public OstrelDialog {
    Q_OBJECT
public:
    AiKeyDialog(const QString& provider, QWidget* parent = nullptr);

    QComboBox* providerBox() const { return m_provider; }
    QLineEdit* keyField() const { return m_key; }
    QPushButton* saveButton() const { return m_save; }

    const std::optional<AiKeyChoice>& outcome() const { return m_choice; }

private:
    void save();

    QComboBox* m_provider;
    QLineEdit* m_key;
    QPushButton* m_save;
    std::optional<AiKeyChoice> m_choice;
};

} // namespace ostrel
