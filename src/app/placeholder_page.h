#pragma once

#include <QWidget>

namespace ostrel {

// A page for a view that this build does not have yet: its title and one line.
class PlaceholderPage : public QWidget {
public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);
};

} // namespace ostrel
