#pragma once

#include "core/async/observable_value.h"
#include "core/net/abort_handle.h"
#include "features/ai/data/intelligence_api.h"
#include "features/ai/data/ollama_local_provider.h"
#include "features/ai/presentation/ai_settings_controller.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

// What the compose window shows of the AI help.
struct WritingAssistantState {
    bool busy = false;
    // The running request's name, shown on the "Improve writing" button.
    QString label = QStringLiteral("Improving");
    // The text received so far; it stays after the request ends.
    QString suggestion;
    // Credits the last hosted request cost.
    std::optional<qint64> creditsUsed;

    bool operator==(const WritingAssistantState&) const = default;
};

// Runs the compose window's AI requests, one at a time, where the AI
// settings say: the hosted service (included or with the user's own key) or
// a local model. The answer streams into the suggestion as it arrives.
// Failures go to the window's one error line through `showError`.
//
// Owned by its window: when it is destroyed, a running request is aborted
// and its coroutine stops touching it.
class WritingAssistant : public QObject {
    Q_OBJECT
public:
    using LocalModelFactory = std::function<std::shared_ptr<OllamaLocalProvider>(const QString& endpoint)>;
    using ErrorSink = std::function<void(const std::optional<QString>& error)>;

    // The platform sign-in, as far as the hosted service needs it.
    struct HostedAccess {
        std::function<bool()> isSignedIn;
        // A short-lived token for the hosted AI service.
        std::function<QCoro::Task<QString>()> accessToken;
        // Reads the account again, so the shown credits follow a request.
        std::function<QCoro::Task<void>()> refreshAccount;
    };

    struct Dependencies {
        HostedAccess hosted;
        std::shared_ptr<IntelligenceApi> intelligence;
        std::shared_ptr<AiSettingsController> aiSettings;
        LocalModelFactory localModel;
    };

    static constexpr int kLocalTokenLimit = 1024;

    WritingAssistant(Dependencies dependencies, ErrorSink showError, QObject* parent = nullptr);
    ~WritingAssistant() override;

    const ObservableValue<WritingAssistantState>& state() const { return m_state; }

    // "Improve writing" on `body`; nothing for a blank body or while busy.
    void improveWriting(const QString& body);
    // A writing action's instruction applied to `body`; the same rules.
    // `name` labels the request while it runs.
    void runAction(const QString& name, const QString& instruction, const QString& body);
    // Stops the running request; what arrived so far stays.
    void cancel();
    // "Use this version" and "Keep mine" both end with no suggestion.
    void clearSuggestion();

private:
    struct Request {
        QString label;
        // A writing action's instruction; none for "Improve writing".
        std::optional<QString> instruction;
    };

    void run(Request request, const QString& body);
    static QCoro::Task<void> runWhereChosen(QPointer<WritingAssistant> self, Dependencies dependencies,
        Request request, QString content, std::shared_ptr<AbortHandle> cancel);
    static QCoro::Task<void> runLocal(QPointer<WritingAssistant> self, Dependencies dependencies,
        AiSettings settings, Request request, QString content, std::shared_ptr<AbortHandle> cancel);
    static QCoro::Task<void> runHosted(QPointer<WritingAssistant> self, Dependencies dependencies, Request request,
        QString content, std::shared_ptr<AbortHandle> cancel);
    std::shared_ptr<AbortHandle> begin(const QString& label);
    void append(const QString& text);
    void setCreditsUsed(qint64 credits);
    void finish();

    Dependencies m_deps;
    ErrorSink m_showError;
    ObservableValue<WritingAssistantState> m_state;
    std::shared_ptr<AbortHandle> m_cancel;
};

} // namespace ostrel
