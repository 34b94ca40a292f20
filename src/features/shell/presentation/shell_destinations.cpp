#include "features/shell/presentation/shell_destinations.h"

namespace ostrel {

const std::vector<ShellDestination>& sidebarDestinations()
{
    static const std::vector<ShellDestination> destinations = {
        {QStringLiteral("Inbox"), QStringLiteral("/inbox"), QStringLiteral("inbox")},
        {QStringLiteral("Snoozed"), QStringLiteral("/snoozed"), QStringLiteral("clock")},
        {QStringLiteral("Screening"), QStringLiteral("/screening"), QStringLiteral("shield-check")},
        {QStringLiteral("Drafts"), QStringLiteral("/drafts"), QStringLiteral("file-text")},
        {QStringLiteral("Starred"), QStringLiteral("/starred"), QStringLiteral("star"), true},
        {QStringLiteral("Sent"), QStringLiteral("/sent"), QStringLiteral("send")},
        {QStringLiteral("Archive"), QStringLiteral("/archive"), QStringLiteral("archive")},
        {QStringLiteral("Trash"), QStringLiteral("/trash"), QStringLiteral("trash-2")},
    };
    return destinations;
}

const std::vector<ShellDestination>& bottomDestinations()
{
    static const std::vector<ShellDestination> destinations = {
        {QStringLiteral("Inbox"), QStringLiteral("/inbox"), QStringLiteral("inbox")},
        {QStringLiteral("Screening"), QStringLiteral("/screening"), QStringLiteral("shield-check")},
        {QStringLiteral("Drafts"), QStringLiteral("/drafts"), QStringLiteral("file-text")},
        {QStringLiteral("Settings"), QStringLiteral("/settings"), QStringLiteral("settings")},
    };
    return destinations;
}

int selectedBottomDestination(const QString& location)
{
    const auto& destinations = bottomDestinations();
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        if (location.startsWith(destinations[i].path)) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace ostrel
