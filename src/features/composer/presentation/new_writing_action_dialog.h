#pragma once

#include "core/async/task_scope.h"
#include "core/theme/ostrel_dialog.h"
#include "features/platform/domain/compose_action_spec.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ostrel {

// "New writing action": a name and an instruction, checked here, then saved
// to the user's account. It stays open with the reason when either is
// unusable or the save fails, and is accepted with the saved action.
class NewWritingActionDialog : public OstrelDialog {
    Q_OBJECT
public:
    // Saves the action on the platform service and returns what it stored.
    using Create = std::function<QCoro::Task<ComposeActionSpec>(QString name, QString instruction)>;

    static constexpr int kNameLimit = 40;
    static constexpr int kInstructionLimit = 500;

    explicit NewWritingActionDialog(Create create, QWidget* parent = nullptr);
    ~NewWritingActionDialog() override;

    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* instructionField() const { return m_instruction; }
    QPushButton* saveButton() const { return m_save; }
    QString message() const;
    // The action the service stored, once accepted.
    const std::optional<ComposeActionSpec>& outcome() const { return m_created; }

private:
    void save();
    QCoro::Task<void> store(QString name, QString instruction);
    void showMessage(const QString& text);
    void capInstruction();

    Create m_create;
    QLineEdit* m_name;
    QPlainTextEdit* m_instruction;
    QLabel* m_message;
    QPushButton* m_save = nullptr;
    std::optional<ComposeActionSpec> m_created;
    TaskScope m_scope;
};

} // namespace ostrel
