#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace ostrel {

// One sidebar entry: icon, label and an optional counter in a rounded row.
// The selected one is accent-coloured on a faint accent background; the
// others are muted and lighten their background while hovered.
class NavigationItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;

    NavigationItem(QString icon, QString label, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Shown when set; none hides it.
    void setCounter(std::optional<int> counter);
    std::optional<int> counter() const { return m_counter; }
    const QString& label() const { return m_label; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fadeHoverTo(qreal level);

    QString m_icon;
    QString m_label;
    bool m_selected = false;
    std::optional<int> m_counter;
    qreal m_hover = 0;
    QVariantAnimation m_hoverFade;
};

} // namespace ostrel
