#pragma once

#include "core/theme/ostrel_panel.h"

namespace ostrel {

// A small panel with an icon and a label above a whole number (the
// greeting's "Unread", "Drafts" and "Screening").
class StatTile : public OstrelPanel {
public:
    static constexpr int kWidth = 86;

    StatTile(QString icon, QString label, QColor accent, QWidget* parent = nullptr);

    void setValue(int value);
    int value() const { return m_value; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QString m_label;
    QColor m_accent;
    int m_value = 0;
};

} // namespace ostrel
