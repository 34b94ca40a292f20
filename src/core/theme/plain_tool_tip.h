#pragma once

#include <QString>

class QPoint;
class QWidget;

namespace ostrel {

// Tool tips are always rendered as HTML when they look like HTML, and their
// format cannot be set, so text reaches one only escaped, through these
// functions (scripts/check_layers.py rejects any other way). An empty text
// removes the tool tip.
void setPlainToolTip(QWidget* widget, const QString& text);
void showPlainToolTip(const QPoint& globalPosition, const QString& text, QWidget* widget);

// The rich text that shows `text` literally, white space included, without
// direction overrides (see PlainLabel).
QString plainToolTipMarkup(const QString& text);

} // namespace ostrel
