#include "core/theme/plain_tool_tip.h"

#include "core/text/invisible_characters.h"

#include <QToolTip>
#include <QWidget>

namespace ostrel {

QString plainToolTipMarkup(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    // Escaped text alone has no tag, so it would be read as plain text and
    // show its entities; the paragraph makes it rich text that reads back
    // exactly as written.
    return QStringLiteral("<p style=\"white-space: pre-wrap;\">%1</p>").arg(withoutDirectionControls(text).toHtmlEscaped());
}

void setPlainToolTip(QWidget* widget, const QString& text)
{
    widget->setToolTip(plainToolTipMarkup(text));
}

void showPlainToolTip(const QPoint& globalPosition, const QString& text, QWidget* widget)
{
    QToolTip::showText(globalPosition, plainToolTipMarkup(text), widget);
}

} // namespace ostrel
