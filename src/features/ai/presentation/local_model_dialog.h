#pragma once

#include "core/async/task_scope.h"
#include "core/theme/ostrel_dialog.h"
#include "features/ai/domain/local_inference.h"
#include "features/ai/presentation/ai_settings.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace ostrel {

// Asks the model server at `endpoint` whether it answers.
using LocalModelTest = std::function<QCoro::Task<ProviderConnectionResult>(QString endpoint)>;

// A local model server as the dialog hands it out, both texts trimmed.
struct LocalModelChoice {
    QString model;
    QString endpoint;
};

// "Local model": the server's endpoint and the model's name. "Test" asks
// the server at the typed endpoint and says how that went, saving nothing;
// "Save" with both fields filled hands them out, and with either empty
// closes without a choice.
class LocalModelDialog : public OstrelDialog {
    Q_OBJECT
public:
    LocalModelDialog(const AiSettings& settings, LocalModelTest test, QWidget* parent = nullptr);
    ~LocalModelDialog() override;

    QLineEdit* endpointField() const { return m_endpoint; }
    QLineEdit* modelField() const { return m_model; }
    // Hidden until a test has run.
    QLabel* statusLine() const { return m_status; }
    QPushButton* testButton() const { return m_test; }
    QPushButton* saveButton() const { return m_save; }

    const std::optional<LocalModelChoice>& outcome() const { return m_choice; }

    // What the status line says about a test's result.
    static QString statusText(const ProviderConnectionResult& result);

Q_SIGNALS:
    void testFinished();

private:
    void showStatus(const QString& text, bool ok);
    QCoro::Task<void> runTest();
    void save();

    LocalModelTest m_runTest;
    QLineEdit* m_endpoint;
    QLineEdit* m_model;
    QLabel* m_status;
    QPushButton* m_test;
    QPushButton* m_save;
    std::optional<LocalModelChoice> m_choice;
    TaskScope m_scope;
};

} // namespace ostrel
