#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace ostrel {

// The six colour roles of one mode, plus the error colour, and the fonts.
struct OstrelTheme {
    bool dark = false;
    QColor surface;
    QColor background;
    QColor text;
    QColor muted;
    QColor accent;
    QColor line;
    QColor error;
    // Text and icons on accent and on error.
    QColor onAccent;

    // The family list: the first one installed is used.
    static QStringList fontFamilies();
    // A font of the family list at `points` device-independent pixels (the
    // sizes of the design) and `weight`.
    static QFont font(qreal points, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);

    // A fixed-width font at `points` (code, recovery phrases).
    static QFont monospaceFont(qreal points);

    QPalette palette() const;
    // The style sheet of the shared components (buttons, fields, menus).
    QString styleSheet() const;
};

OstrelTheme ostrelLightTheme();
OstrelTheme ostrelDarkTheme();

// Message body text: 15.5 points, line height 1.6, in the text colour.
struct ReadingBodyStyle {
    QFont font;
    qreal lineHeight = 1.6;
    QColor color;
};
ReadingBodyStyle readingBodyStyle(const OstrelTheme& theme);

// The theme the window shows now; painted elements read their colours here.
const OstrelTheme& currentTheme();
// Makes `theme` current and applies its palette, font and style sheet to the
// whole application.
void applyTheme(QApplication& application, const OstrelTheme& theme);

// `color` at `opacity` (0..1).
QColor withOpacity(QColor color, qreal opacity);

} // namespace ostrel
