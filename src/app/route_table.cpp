#include "app/route_table.h"

#include <stdexcept>

namespace ostrel {

RouteTable::RouteTable(std::vector<Route> routes)
    : m_routes(std::move(routes))
{
}

const Route& RouteTable::routeFor(const QString& location) const
{
    const Route* first = nullptr;
    for (const auto& route : m_routes) {
        if (route.path == location) {
            return route;
        }
        if (route.path == kFirstLocation) {
            first = &route;
        }
    }
    if (!first) {
        throw std::logic_error("the route table has no inbox route");
    }
    return *first;
}

} // namespace ostrel
