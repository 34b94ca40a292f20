/*
 * Holds the light and dark colour sets and turns the chosen one into what Qt needs: fonts, a
 * palette and a style sheet. One theme object, private to this code, is the shared state.
 * applyTheme overwrites it and then pushes the derived settings to the application, while painting
 * code reads it through currentTheme. Sizes are given in pixels and converted to points at the
 * moment a font or style rule is built.
 */
#include "core/theme/ostrel_theme.h"

#include <QApplication>
#include <QFontDatabase>

namespace ostrel {

namespace {

// Shared by both modes, unlike the colours passed to buildTheme.
constexpr QRgb kErrorColor = 0xFF9C4A38;
constexpr qreal kBodyPoints = 13.5;
constexpr qreal kTextButtonPoints = 12.5;
constexpr qreal kReadingPoints = 15.5;
// Sizes are given in device-independent pixels (96 to the inch); Qt's
// points are 72 to the inch.
constexpr qreal kPointsPerPixel = 72.0 / 96.0;

// The six colours have the same type, so a swapped pair still compiles; callers must keep to this
// order, which differs from the order of the struct's fields.
OstrelTheme buildTheme(bool dark, QRgb surface, QRgb muted, QRgb accent, QRgb text, QRgb background, QRgb line)
{
    OstrelTheme theme;
    theme.dark = dark;
    theme.surface = QColor::fromRgba(surface);
    theme.muted = QColor::fromRgba(muted);
    theme.accent = QColor::fromRgba(accent);
    theme.text = QColor::fromRgba(text);
    theme.background = QColor::fromRgba(background);
    theme.line = QColor::fromRgba(line);
    theme.error = QColor::fromRgba(kErrorColor);
    theme.onAccent = Qt::white;
    return theme;
}

OstrelTheme& current()
{
    // Built on first use, so currentTheme() already returns the light theme before applyTheme has
    // run.
    static OstrelTheme theme = ostrelLightTheme();
    return theme;
}

// Writes the alpha as an integer from 0 to 255. The light accent at opacity 0.08 becomes
// rgba(77,124,246,20).
QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace

OstrelTheme ostrelLightTheme()
{
    return buildTheme(false, 0xFFFFFFFF, 0xFF6E7480, 0xFF4D7CF6, 0xFF23272E, 0xFFF7F7F5, 0xFFE8E9EC);
}

OstrelTheme ostrelDarkTheme()
{
    return buildTheme(true, 0xFF1B1E23, 0xFF98A0AB, 0xFF7C9DFF, 0xFFE8EAEE, 0xFF141619, 0xFF2A2E35);
}

QStringList OstrelTheme::fontFamilies()
{
    return {QStringLiteral("Segoe UI"), QStringLiteral("SF Pro Text"), QStringLiteral("Roboto")};
}

QFont OstrelTheme::font(qreal points, QFont::Weight weight, qreal letterSpacing)
{
    QFont font;
    font.setFamilies(fontFamilies());
    // A size of 13.5 becomes 13.5 * 0.75 = 10.125 points, which is 13.5 pixels again at 96 to the
    // inch.
    font.setPointSizeF(points * kPointsPerPixel);
    font.setWeight(weight);
    if (letterSpacing != 0) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return font;
}

QFont OstrelTheme::monospaceFont(qreal points)
{
    QFont font;
    font.setFamilies({QStringLiteral("Cascadia Mono"), QStringLiteral("Consolas"), QStringLiteral("SF Mono"),
                      QStringLiteral("DejaVu Sans Mono")});
    // Steers Qt to another fixed-width font when none of the families above is installed.
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(points * kPointsPerPixel);
    return font;
}

// Setting a role without naming a group writes it for all groups, the disabled one included. The
// three disabled overrides must therefore stay after the general colours, or they would be
// overwritten. Tool tips swap text and background so that they stand out from the window.
QPalette OstrelTheme::palette() const
{
    QPalette palette;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, onAccent);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::ToolTipBase, text);
    palette.setColor(QPalette::ToolTipText, background);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Mid, line);
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    return palette;
}

// The placeholders are filled by number, lowest first, so the chain of arg calls must keep its
// order. The first call fills %1 to %5 with surface, text, line, muted and accent; then come the
// body size as %6, the accent tint as %7, the background as %8, the text button size as %9 and the
// faded muted colour as %10. A new placeholder in the middle shifts the values after it.
QString OstrelTheme::styleSheet() const
{
    // Buttons choose their look with the "variant" property: "filled",
    // "outlined" or "text".
    return QStringLiteral(
               "QDialog { background: %1; }"
               "QLineEdit, QPlainTextEdit, QTextEdit { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 8px; padding: 6px 8px; font-size: %6pt; selection-background-color: %5; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 1.5px solid %5; }"
               "QLineEdit { lineedit-password-character: 8226; }"
               "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px 10px;"
               " font-size: %6pt; }"
               "QComboBox:focus { border: 1.5px solid %5; }"
               "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3; outline: none;"
               " selection-background-color: %7; selection-color: %2; }"
               "QPushButton[variant=\"filled\"] { background: %5; color: white; border: none; border-radius: 8px;"
               " padding: 7px 14px; font-weight: 500; }"
               "QPushButton[variant=\"filled\"]:disabled { background: %3; color: %10; }"
               "QPushButton[variant=\"outlined\"] { background: transparent; color: %2; border: 1px solid %3;"
               " border-radius: 8px; padding: 7px 14px; font-size: %6pt; font-weight: 500; }"
               "QPushButton[variant=\"outlined\"]:hover { background: %7; }"
               "QPushButton[variant=\"outlined\"]:disabled { color: %10; }"
               "QPushButton[variant=\"text\"] { background: transparent; color: %4; border: none;"
               " padding: 4px 8px; font-size: %9pt; font-weight: 500; }"
               "QPushButton[variant=\"text\"]:hover { color: %2; }"
               "QToolTip { background: %2; color: %8; border: none; padding: 4px 8px; }"
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
               "QScrollBar::handle:vertical { background: %3; border-radius: 4px; min-height: 32px; margin: 2px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(rgba(surface), rgba(text), rgba(line), rgba(muted), rgba(accent))
        .arg(kBodyPoints * kPointsPerPixel)
        .arg(rgba(withOpacity(accent, 0.08)), rgba(background))
        .arg(kTextButtonPoints * kPointsPerPixel)
        .arg(rgba(withOpacity(muted, 0.6)));
}

ReadingBodyStyle readingBodyStyle(const OstrelTheme& theme)
{
    // The line height travels beside the font because QFont has no such setting; whoever lays out
    // the text has to apply it.
    return {OstrelTheme::font(kReadingPoints), 1.6, theme.text};
}

const OstrelTheme& currentTheme()
{
    return current();
}

void applyTheme(QApplication& application, const OstrelTheme& theme)
{
    // Stored first, so that widgets repainting in response to the calls below already read the new
    // colours. The assignment keeps the same object, so references obtained from currentTheme()
    // stay valid and see the change.
    current() = theme;
    application.setFont(OstrelTheme::font(kBodyPoints));
    application.setPalette(theme.palette());
    application.setStyleSheet(theme.styleSheet());
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has instead of replacing it: 0.5 at opacity 0.6 gives
    // 0.3.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

} // namespace ostrel
