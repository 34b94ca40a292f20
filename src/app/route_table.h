#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace ostrel {

// One route of the window: a path and the page it shows.
struct Route {
    QString path;
    std::function<QWidget*()> makePage;
};

// The routes of the window, and which one a location shows.
class RouteTable {
public:
    explicit RouteTable(std::vector<Route> routes);

    // The route for `location`: "/" and unknown paths show "/inbox".
    const Route& routeFor(const QString& location) const;
    const std::vector<Route>& routes() const { return m_routes; }

    static inline const QString kFirstLocation = QStringLiteral("/inbox");

private:
    std::vector<Route> m_routes;
};

} // namespace ostrel
