#include "features/platform/presentation/platform_compose_actions.h"

#include <QJsonDocument>

namespace ostrel {

namespace {

ComposeActionSpec specOf(const QJsonObject& object)
{
    return ComposeActionSpec::fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

PlatformComposeActions::PlatformComposeActions(
    std::shared_ptr<PlatformApi> api, std::shared_ptr<SessionController> session)
    : m_api(std::move(api))
    , m_session(std::move(session))
{
}

bool PlatformComposeActions::isSignedIn() const
{
    return m_session->state().value().isSignedIn();
}

QCoro::Task<QList<ComposeActionSpec>> PlatformComposeActions::composeActions()
{
    const auto stored = co_await m_api->composeActions();
    QList<ComposeActionSpec> actions;
    for (const auto& object : stored) {
        actions.append(specOf(object));
    }
    co_return actions;
}

QCoro::Task<ComposeActionSpec> PlatformComposeActions::createComposeAction(QString name, QString instruction)
{
    co_return specOf(co_await m_api->createComposeAction(std::move(name), std::move(instruction)));
}

} // namespace ostrel
