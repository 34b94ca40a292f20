#pragma once

#include "core/theme/menu_entry.h"
#include "core/theme/ostrel_panel.h"

#include <QList>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

// The painted body of a context menu: an elevated panel with a row per
// entry. Rows fade their hover background in; the panel scales in from its
// top-left corner when shown.
class ContextMenuPanel : public OstrelPanel {
    Q_OBJECT
public:
    static constexpr int kWidth = 248;
    static constexpr int kRowHeight = 34;
    static constexpr int kSeparatorHeight = 9;

    ContextMenuPanel(QList<MenuEntry> entries, QWidget* parent);

    QSize sizeHint() const override;
    // Starts the opening animation.
    void open();
    // The index of the choice under a point, if any.
    std::optional<int> choiceAt(QPoint point) const;

Q_SIGNALS:
    void chosen(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect rowRect(int index) const;
    void hover(std::optional<int> index);

    QList<MenuEntry> m_entries;
    std::vector<qreal> m_hoverLevels;
    std::vector<std::unique_ptr<QVariantAnimation>> m_hoverFades;
    std::optional<int> m_hovered;
    qreal m_scale = 1.0;
    QVariantAnimation m_opening;
};

} // namespace ostrel
