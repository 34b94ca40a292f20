#pragma once

#include <QString>

#include <vector>

namespace ostrel {

// One place the shell navigates to.
struct ShellDestination {
    QString label;
    QString path;
    QString icon;
    // A 6-pixel gap above it in the sidebar.
    bool gapBefore = false;
};

// The sidebar's mailbox views, in order.
const std::vector<ShellDestination>& sidebarDestinations();
// The bottom navigation's four destinations, in order.
const std::vector<ShellDestination>& bottomDestinations();

// The bottom destination selected for `location`: the first whose path the
// location starts with, otherwise the first ("Inbox").
int selectedBottomDestination(const QString& location);

} // namespace ostrel
