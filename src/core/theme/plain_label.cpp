/*
 * Fixes the format to plain before any text is set, and filters direction controls on the way in.
 */
#include "core/theme/plain_label.h"

#include "core/text/invisible_characters.h"

namespace ostrel {

PlainLabel::PlainLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

void PlainLabel::setText(const QString& text)
{
    QLabel::setText(withoutDirectionControls(text));
}

} // namespace ostrel
