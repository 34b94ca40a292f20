#pragma once

#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace ostrel {

// One dense row of a card: an icon or a small widget at the left, the title
// (text colour) above an optional subtitle (secondary colour), and widgets
// at the right. A clickable tile shows the hand cursor and a faint rounded
// background under the pointer, and answers Enter and Space as a click.
class ListTile : public QWidget {
    Q_OBJECT
public:
    // How texts that do not fit are shown: wrapped onto more lines, or each
    // on one line cut with an ellipsis.
    enum class Lines { wrapped, one };

    ListTile(const QString& title, const std::optional<QString>& subtitle = std::nullopt, Lines lines = Lines::wrapped,
             QWidget* parent = nullptr);

    // A muted outline icon of assets/icons at the left.
    void setIcon(const QString& name);
    void setLeading(QWidget* widget);
    void addTrailing(QWidget* widget);
    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

    QString title() const;
    // Empty when the tile has no subtitle (or an empty one).
    QString subtitle() const;
    bool hasSubtitle() const { return m_subtitle != nullptr; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QHBoxLayout* m_row;
    QWidget* m_leading = nullptr;
    // A QLabel when wrapped, an ElidedLabel on one line.
    QWidget* m_title;
    QWidget* m_subtitle = nullptr;
    bool m_clickable = false;
    bool m_hovered = false;
};

} // namespace ostrel
