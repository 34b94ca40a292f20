#include "shell_fixtures.h"

#include "features/shell/presentation/account_identity.h"
#include "features/shell/presentation/adaptive_shell.h"

namespace ostrel {

QWidget* makeShellFixture(const QString& location)
{
    auto* shell = new AdaptiveShell;
    // The frame is what this shows; the page stays empty.
    shell->setPage(new QWidget, location);
    ShellModel model;
    model.unreadCount = 12;
    model.screeningCount = 3;
    model.account = accountIdentity(std::nullopt, {QStringLiteral("jane.doe-smith@example.com")});
    shell->setModel(model);
    return shell;
}

} // namespace ostrel
