/*
 * Assembles a fixed-width dialog from a heading, a body column and a button row, and offers a
 * coroutine that waits for a dialog to close. Callers fill the body and the buttons after
 * construction, so the height is worked out when the dialog is shown. Content changed after that
 * needs another call to fitHeight. The button look is passed on as a property rather than set
 * here.
 */
#include "core/theme/ostrel_dialog.h"

#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr qreal kTitlePoints = 15;
constexpr qreal kBodyPoints = 13.5;
// 1.55 times the body size, as a fixed height: Qt's proportional line
// height counts from the font's line spacing, not its size.
constexpr int kBodyLineHeight = 21;
constexpr int kParagraphGap = 10;
constexpr int kButtonHeight = 34;
constexpr qreal kCaptionPoints = 12;
constexpr int kCaptionGap = 5;

// Splits at blank lines and gives each paragraph but the last a bottom gap, so "a", a blank line
// and "b" become two paragraphs with gaps of 10 and 0. The user's text is escaped, so its own
// markup shows literally.
QString paragraphsHtml(const QString& text)
{
    QString html;
    const QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const int gap = i + 1 < paragraphs.size() ? kParagraphGap : 0;
        // The text is filled in last: were it inserted earlier, a "%2" inside it would be taken
        // for a placeholder by the next arg().
        html += QStringLiteral("<p style=\"line-height: %1px; margin: 0 0 %2px 0;\">%3</p>")
                    .arg(kBodyLineHeight)
                    .arg(gap)
                    .arg(paragraphs[i].toHtmlEscaped());
    }
    return html;
}

const char* variantName(ButtonVariant variant)
{
    switch (variant) {
    case ButtonVariant::filled:
        return "filled";
    case ButtonVariant::outlined:
        return "outlined";
    case ButtonVariant::text:
        return "text";
    }
    // Reached only by a value outside the enum; it falls back to the quietest look.
    return "text";
}

} // namespace

void styleButton(QPushButton& button, ButtonVariant variant)
{
    // A dynamic property, which a style sheet can match in its selectors, so the strings of
    // variantName must agree with those rules.
    button.setProperty("variant", QString::fromLatin1(variantName(variant)));
    button.setCursor(Qt::PointingHandCursor);
    button.setMinimumHeight(kButtonHeight);
}

OstrelDialog::OstrelDialog(const QString& title, int width, QWidget* parent)
    : QDialog(parent)
    , m_body(new QVBoxLayout)
    , m_buttons(new QHBoxLayout)
{
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 18);
    layout->setSpacing(14);
    auto* heading = new PlainLabel(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    heading->setFont(OstrelTheme::font(kTitlePoints, QFont::DemiBold));
    layout->addWidget(heading);
    m_body->setSpacing(10);
    layout->addLayout(m_body);
    layout->addSpacing(4);
    m_buttons->setSpacing(8);
    // The stretch comes first in the row: addButton appends after it and lands at the right, while
    // addLeadingButton inserts before it and lands at the left.
    m_buttons->addStretch();
    layout->addLayout(m_buttons);
}

QLabel* OstrelDialog::addParagraph(const QString& text)
{
    auto* label = new PlainLabel(paragraphsHtml(text));
    // Needed for the paragraph markup to be interpreted. The accessible name is set below because
    // the label's own text now contains that markup.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    label->setFont(OstrelTheme::font(kBodyPoints));
    m_body->addWidget(label);
    return label;
}

void OstrelDialog::addLabelled(const QString& caption, QWidget* field)
{
    auto* group = new QVBoxLayout;
    group->setSpacing(kCaptionGap);
    auto* label = new PlainLabel(caption);
    label->setFont(OstrelTheme::font(kCaptionPoints, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().muted.name()));
    // Ties the caption to its field, which lets assistive technology announce the field by its
    // caption.
    label->setBuddy(field);
    group->addWidget(label);
    group->addWidget(field);
    m_body->addLayout(group);
}

void OstrelDialog::fitHeight()
{
    // totalHeightForWidth includes the layout's margins and spacing. The width is already fixed by
    // the constructor, so the result holds until the content changes.
    setFixedHeight(layout()->totalHeightForWidth(width()));
}

void OstrelDialog::showEvent(QShowEvent* event)
{
    // Done before the base call, so that everything added since construction is counted when the
    // dialog appears.
    fitHeight();
    QDialog::showEvent(event);
}

QPushButton* OstrelDialog::addButton(const QString& label, ButtonVariant variant)
{
    auto* button = new QPushButton(label);
    styleButton(*button, variant);
    m_buttons->addWidget(button);
    return button;
}

QPushButton* OstrelDialog::addLeadingButton(const QString& label, ButtonVariant variant)
{
    auto* button = new QPushButton(label);
    styleButton(*button, variant);
    // Index 0 is the far left, so of several leading buttons the last one added comes first.
    m_buttons->insertWidget(0, button);
    return button;
}

QCoro::Task<void> untilClosed(QDialog* opened)
{
    // The dialog may be destroyed during the wait, for example along with its parent; the guarded
    // pointer then turns null and the deletion is skipped.
    QPointer<QDialog> dialog = opened;
    dialog->open();
    // open() returns at once, and the coroutine is suspended here until the dialog finishes. The
    // deletion is deferred because the dialog may still be emitting that signal.
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) {
        dialog->deleteLater();
    }
}

} // namespace ostrel
