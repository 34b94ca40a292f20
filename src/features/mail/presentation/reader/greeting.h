#pragma once

#include <QWidget>

#include <vector>

class QLabel;

namespace ostrel {

class StatTile;

// The reading pane with nothing selected: the illustration, "Good morning,
// Ann", how close inbox zero is, today's numbers, and the compose hint.
class Greeting : public QWidget {
public:
    explicit Greeting(QWidget* parent = nullptr);

    // `name` as the greeting says it; `hour` picks the part of day.
    void setState(const QString& name, int hour, int unreadCount, int draftCount, int screeningCount);
    QLabel* heading() const { return m_heading; }
    QLabel* line() const { return m_line; }
    // Unread, drafts and screening, in that order.
    std::vector<const StatTile*> tiles() const { return {m_unread, m_drafts, m_screening}; }

private:
    QLabel* m_heading;
    QLabel* m_line;
    StatTile* m_unread;
    StatTile* m_drafts;
    StatTile* m_screening;
};

} // namespace ostrel
