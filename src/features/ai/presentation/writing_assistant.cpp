/*
 * Sends a message body to the hosted service or a local model and gathers the streamed answer into
 * one published state. Both kinds of request meet in run, which starts a detached coroutine:
 * runWhereChosen reads the settings, then refuses or hands over to runLocal or runHosted, and
 * these append each piece as it arrives. The coroutines are static and reach the object through a
 * QPointer, which they check again after a suspension before using it. begin and finish bracket a
 * request: busy is true between them, and m_cancel holds that request's abort handle.
 */
#include "features/ai/presentation/writing_assistant.h"

#include "core/async/start_detached.h"
#include "core/errors/api_exception.h"
#include "core/errors/network_exception.h"
#include "core/errors/request_cancelled.h"
#include "features/ai/domain/local_model_address.h"
#include "features/ai/domain/local_prompts.h"

#include <variant>

namespace ostrel {

namespace {

const QString kImproveLabel = QStringLiteral("Improving");
const QString kNoLocalModel = QStringLiteral("Set a local model in Settings first.");
const QString kSignedOut = QStringLiteral("Sign in from Settings to use Included AI.");
const QString kServiceUnreachable = QStringLiteral("The AI service is unreachable right now.");
const QString kLocalUnreachable = QStringLiteral("The local model is unreachable. Is Ollama running?");
const QString kSettingsUnreadable
    = QStringLiteral("Your AI settings could not be read, so nothing was sent. Check them in Settings.");

// Overloaded lambdas for std::visit.
template <typename... Handlers> struct Visitor : Handlers... {
    using Handlers::operator()...;
};
// C++20 deduces an aggregate's arguments from its bases by itself, but clang
// before 17 does not: the guide keeps both compilers on the same code.
template <typename... Handlers> Visitor(Handlers...) -> Visitor<Handlers...>;

} // namespace

WritingAssistant::WritingAssistant(Dependencies dependencies, ErrorSink showError, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_showError(std::move(showError))
{
}

WritingAssistant::~WritingAssistant()
{
    // The coroutine shares ownership of the handle, so it can still see the abort once this object
    // is gone.
    if (m_cancel) {
        m_cancel->abort();
    }
}

void WritingAssistant::improveWriting(const QString& body)
{
    run(Request {.label = kImproveLabel, .instruction = std::nullopt}, body);
}

void WritingAssistant::runAction(const QString& name, const QString& instruction, const QString& body)
{
    run(Request {.label = name, .instruction = instruction}, body);
}

// Only signals the handle. busy falls when the coroutine reaches finish, and until then run
// ignores new requests.
void WritingAssistant::cancel()
{
    if (m_cancel) {
        m_cancel->abort();
    }
}

// Leaves busy, label and creditsUsed as they are. If a request is still running, its later pieces
// start filling the suggestion again.
void WritingAssistant::clearSuggestion()
{
    auto next = m_state.value();
    next.suggestion.clear();
    m_state.publish(std::move(next));
}

void WritingAssistant::run(Request request, const QString& body)
{
    const QString content = body.trimmed();
    // The busy test keeps requests one at a time: a second begin would overwrite m_cancel, and the
    // first request could no longer be cancelled.
    if (content.isEmpty() || m_state.value().busy) {
        return;
    }
    // Marks the state busy before the settings are read, so a second click during that wait is
    // turned away too. The label is read here because the request is moved away in the next step.
    auto cancel = begin(request.label);
    startDetached(this, runWhereChosen(this, m_deps, std::move(request), content, std::move(cancel)));
}

// Everything comes in by value: the coroutine outlives the call that started it, so a reference to
// the caller's text could dangle after the first suspension. Its own copy of the dependencies
// keeps the shared services alive even when the window is gone.
QCoro::Task<void> WritingAssistant::runWhereChosen(QPointer<WritingAssistant> self, Dependencies dependencies,
    Request request, QString content, std::shared_ptr<AbortHandle> cancel)
{
    // Nothing goes anywhere before the user's choice is known: settings not
    // read yet are read first, and settings that cannot be read send nothing.
    std::optional<AiSettings> settings;
    try {
        settings = co_await dependencies.aiSettings->settingsForRequest();
    } catch (const std::exception&) {
        settings.reset();
    }
    // Holds the message to show, or nothing when the request may go out. In local mode the sign-in
    // is not looked at; in hosted mode the local address is not.
    std::optional<QString> refusal;
    if (!settings) {
        refusal = kSettingsUnreadable;
    } else if (settings->mode == AiProviderMode::local) {
        // An address kept from before the rule: nothing is sent off the machine.
        refusal = settings->hasLocalEndpoint() ? localModelAddressProblem(settings->localUrl) : kNoLocalModel;
    } else if (!dependencies.hosted.isSignedIn()) {
        refusal = kSignedOut;
    }
    // A refusal is shown even after Cancel, while a cancel alone ends silently. finish has to run
    // on this way out as well, or busy would stay true and block later requests.
    if (refusal || !self || cancel->isAborted()) {
        if (self) {
            if (refusal) {
                self->m_showError(*refusal);
            }
            self->finish();
        }
        co_return;
    }
    if (settings->mode == AiProviderMode::local) {
        co_await runLocal(self, std::move(dependencies), *settings, std::move(request), content, cancel);
    } else {
        co_await runHosted(self, std::move(dependencies), std::move(request), content, cancel);
    }
}

// Replaces the whole state, so the previous suggestion and its credits disappear, and clears the
// error line. The returned handle is the one the coroutine keeps, whatever happens to m_cancel
// later.
std::shared_ptr<AbortHandle> WritingAssistant::begin(const QString& label)
{
    m_state.publish(
        WritingAssistantState {.busy = true, .label = label, .suggestion = {}, .creditsUsed = std::nullopt});
    m_showError(std::nullopt);
    m_cancel = std::make_shared<AbortHandle>();
    return m_cancel;
}

QCoro::Task<void> WritingAssistant::runLocal(QPointer<WritingAssistant> self, Dependencies dependencies,
    AiSettings settings, Request request, QString content, std::shared_ptr<AbortHandle> cancel)
{
    const LocalPrompt prompt
        = request.instruction ? localComposePrompt(content, *request.instruction) : localRewritePrompt(content);
    LocalGenerationRequest generation {
        .model = settings.localModel.value_or(QString()),
        .system = prompt.system,
        .prompt = prompt.prompt,
        .numPredict = kLocalTokenLimit,
    };
    auto provider = dependencies.localModel(settings.localUrl);
    try {
        auto events = provider->generate(std::move(generation));
        auto event = co_await events.begin();
        // The local server has no way to stop a generation: Cancel stops
        // reading at the next piece, which drops the connection.
        while (self && !cancel->isAborted() && event != events.end()) {
            // A LocalFailed piece shows its message but does not leave the loop; reading goes on
            // until the stream ends. There is no catch-all handler here, so an event type none of
            // these accepts stops the build.
            std::visit(Visitor {
                           [&](const LocalDelta& delta) { self->append(delta.response); },
                           [&](const LocalFailed& failed) { self->m_showError(failed.message); },
                           [](const LocalCompleted&) {},
                       },
                *event);
            co_await ++event;
        }
    } catch (const std::exception&) {
        // An exception after Cancel is not reported, since the user asked for the end.
        if (self && !cancel->isAborted()) {
            self->m_showError(kLocalUnreachable);
        }
    }
    if (self) {
        self->finish();
    }
}

QCoro::Task<void> WritingAssistant::runHosted(QPointer<WritingAssistant> self, Dependencies dependencies,
    Request request, QString content, std::shared_ptr<AbortHandle> cancel)
{
    // Keeps an exception that no specific handler below takes, so that finish can lower busy
    // before it is thrown on.
    std::exception_ptr unexpected;
    try {
        const QString token = co_await dependencies.hosted.accessToken();
        auto provider = co_await dependencies.aiSettings->personalProviderForRequest();
        // The abort handle goes along with the request, and a cancel comes back as
        // RequestCancelled. That is why the loop below tests only self, unlike the one in
        // runLocal.
        auto events = request.instruction
            ? dependencies.intelligence->compose(token, cancel, *request.instruction, std::move(provider), content)
            : dependencies.intelligence->improveWriting(token, cancel, std::move(provider), content);
        // Closing the window aborts the request, so nothing is read after it.
        auto event = co_await events.begin();
        while (self && event != events.end()) {
            std::visit(Visitor {
                           [&](const SseDelta& delta) { self->append(delta.text); },
                           [&](const SseUsage& usage) { self->setCreditsUsed(usage.creditsUsed); },
                           [&](const SseError& error) { self->m_showError(error.message); },
                           [](const auto&) {},
                       },
                *event);
            co_await ++event;
        }
        // Also reached after an SseError event, which does not leave the loop, but not after a
        // thrown failure. The refresh is not awaited, so finish does not wait for it.
        if (self) {
            // The header shows the balance after this request; a failed
            // refresh keeps the old one.
            startDetached(self.data(), dependencies.hosted.refreshAccount());
        }
    } catch (const ApiException& error) {
        if (self) {
            self->m_showError(error.message());
        }
    } catch (const RequestCancelled&) {
        // Cancel, or the window closed: nothing to say.
    } catch (const NetworkException&) {
        if (self) {
            self->m_showError(kServiceUnreachable);
        }
    } catch (...) {
        unexpected = std::current_exception();
    }
    if (self) {
        self->finish();
    }
    if (unexpected) {
        std::rethrow_exception(unexpected);
    }
}

// Publishes once per piece: "Hel" and then "lo" show first "Hel", then "Hello".
void WritingAssistant::append(const QString& text)
{
    auto next = m_state.value();
    next.suggestion += text;
    m_state.publish(std::move(next));
}

// Replaces the figure instead of adding to it: usage events of 3 and then 5 leave 5.
void WritingAssistant::setCreditsUsed(qint64 credits)
{
    auto next = m_state.value();
    next.creditsUsed = credits;
    m_state.publish(std::move(next));
}

// Keeps the suggestion and the credits. The handle is dropped before publishing: an observer that
// started a new request from the publish would otherwise have its new handle reset here.
void WritingAssistant::finish()
{
    m_cancel.reset();
    auto next = m_state.value();
    next.busy = false;
    m_state.publish(std::move(next));
}

} // namespace ostrel
