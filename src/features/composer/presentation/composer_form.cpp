/*
 * Builds the compose form as one column of rows, from the header down to the AI suggestion. The
 * constructor's initialiser list creates most of the widgets, and the helper methods style them
 * and place them in rows; the layouts then make them children of the form. Parts that are not
 * needed at first are built hidden. No signals are connected here, and the only change made after
 * construction is showSending. Colours are read from the current theme once, while building.
 */
#include "features/composer/presentation/composer_form.h"

#include "core/theme/elided_label.h"
#include "core/theme/flow_layout.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/progress_ring.h"
#include "core/theme/theme_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kSide = 22;
constexpr int kBodyMinLines = 6;
constexpr int kBodyMaxLines = 12;
constexpr int kButtonHeight = 34;
constexpr int kRingSize = 14;
constexpr int kChipSpacing = 8;
// Room for the muted names in front of From, To, Cc and Bcc.
constexpr int kLabelWidth = 44;

// Fields sit on the sheet itself, separated by rules, without frames.
const QString kBareField
    = QStringLiteral("QLineEdit, QPlainTextEdit { background: transparent; border: none; padding: 9px 0; }"
                     "QLineEdit:focus, QPlainTextEdit:focus { border: none; }");

// The variant is a dynamic property for style sheet selectors. Qt matches these when the widget is
// polished, so changing it on a visible button needs a new polish to take effect.
QPushButton* button(const QString& text, const QString& variant)
{
    auto* made = new QPushButton(text);
    made->setProperty("variant", variant);
    made->setCursor(Qt::PointingHandCursor);
    made->setMinimumHeight(kButtonHeight);
    return made;
}

// Without the minimum height that button sets, so Cc and Bcc do not force the To row to be taller.
QPushButton* smallTextButton(const QString& text)
{
    auto* made = new QPushButton(text);
    made->setProperty("variant", QStringLiteral("text"));
    made->setCursor(Qt::PointingHandCursor);
    made->setFont(OstrelTheme::font(12.5, QFont::DemiBold));
    return made;
}

QLabel* fieldLabel(const QString& text)
{
    auto* label = new PlainLabel(text);
    // One fixed width for all names makes the fields behind them start at the same place.
    label->setFixedWidth(kLabelWidth);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().muted.name()));
    return label;
}

QLineEdit* bareLine()
{
    auto* field = new QLineEdit;
    field->setFrame(false);
    field->setStyleSheet(kBareField);
    field->setFont(OstrelTheme::font(14));
    return field;
}

} // namespace

// Members are initialised in the order the class declares them, not in the order written here, so
// m_chipsRow has to be declared before m_chips, whose layout is built on it.
ComposerForm::ComposerForm(QWidget* parent)
    : QWidget(parent)
    , m_title(new PlainLabel)
    , m_credits(new PlainLabel)
    , m_close(flatIconButton(QStringLiteral("x"), QStringLiteral("Close"), 18))
    , m_fromRow(new QWidget)
    , m_from(new QComboBox)
    , m_to(bareLine())
    , m_ccButton(smallTextButton(QStringLiteral("Cc")))
    , m_bccButton(smallTextButton(QStringLiteral("Bcc")))
    , m_cc(bareLine())
    , m_bcc(bareLine())
    , m_subject(bareLine())
    , m_body(new QPlainTextEdit)
    , m_improve(button(QStringLiteral("Improve writing"), QStringLiteral("outlined")))
    , m_improveRing(new ProgressRing(kRingSize))
    , m_actions(flatIconButton(QStringLiteral("chevron-down"), QStringLiteral("More writing actions"), 18))
    , m_cancelAi(button(QStringLiteral("Cancel"), QStringLiteral("text")))
    , m_attach(flatIconButton(QStringLiteral("paperclip"), QStringLiteral("Attach a file"), 18))
    , m_send(button(QStringLiteral("Send"), QStringLiteral("filled")))
    , m_sendRing(new ProgressRing(kRingSize))
    , m_chipsRow(new QWidget)
    , m_chips(new FlowLayout(kChipSpacing, m_chipsRow))
    , m_signatureRow(new QWidget)
    , m_includeSignature(new QCheckBox)
    , m_signatureText(new ElidedLabel)
    , m_error(new PlainLabel)
    , m_suggestionBox(new QWidget)
    , m_suggestion(new PlainLabel)
    , m_useSuggestion(button(QStringLiteral("Use this version"), QStringLiteral("filled")))
    , m_keepMine(button(QStringLiteral("Keep mine"), QStringLiteral("text")))
    , m_creditsUsed(new PlainLabel)
{
    const auto& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSide, 6, kSide, 18);
    column->setSpacing(0);
    column->addWidget(header());

    auto* fromLayout = new QHBoxLayout(m_fromRow);
    fromLayout->setContentsMargins(0, 6, 0, 6);
    fromLayout->setSpacing(0);
    fromLayout->addWidget(fieldLabel(QStringLiteral("From")));
    fromLayout->addWidget(m_from, 1);
    column->addWidget(m_fromRow);

    auto* ccBcc = new QWidget;
    auto* ccBccLayout = new QHBoxLayout(ccBcc);
    ccBccLayout->setContentsMargins(0, 0, 0, 0);
    ccBccLayout->setSpacing(2);
    ccBccLayout->addWidget(m_ccButton);
    ccBccLayout->addWidget(m_bccButton);
    column->addWidget(fieldRow(QStringLiteral("To"), m_to, true, ccBcc));
    // These two rows are kept in members, unlike those of To and Subject, so each can be shown or
    // hidden as a whole. The constructor itself leaves both visible.
    m_ccRow = fieldRow(QStringLiteral("Cc"), m_cc, true);
    m_bccRow = fieldRow(QStringLiteral("Bcc"), m_bcc, true);
    column->addWidget(m_ccRow);
    column->addWidget(m_bccRow);
    column->addWidget(fieldRow(QStringLiteral("Subject"), m_subject, false));

    m_body->setPlaceholderText(QStringLiteral("Write your message…"));
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setStyleSheet(kBareField);
    m_body->setFont(OstrelTheme::font(14));
    // Tab moves on to the next widget instead of typing a tab character into the message.
    m_body->setTabChangesFocus(true);
    // Measured from the body's font, so the font has to be set first. At a line spacing of 20
    // pixels the height runs from 6 * 20 + 24 = 144 to 12 * 20 + 24 = 264.
    const int lineHeight = QFontMetrics(m_body->font()).lineSpacing();
    m_body->setMinimumHeight(kBodyMinLines * lineHeight + 24);
    m_body->setMaximumHeight(kBodyMaxLines * lineHeight + 24);
    column->addWidget(m_body);
    column->addWidget(dividerLine());
    column->addSpacing(10);
    column->addWidget(actionRow());

    // A hidden widget takes no room in the column. The gap above the chips is a margin of the row
    // itself, so it goes away with it.
    m_chipsRow->hide();
    m_chipsRow->setContentsMargins(0, 10, 0, 0);
    column->addWidget(m_chipsRow);
    column->addWidget(signatureLine());

    m_error->setWordWrap(true);
    // The space above the error is padding of the label, so no gap is left while there is no
    // error.
    m_error->setStyleSheet(QStringLiteral("color: %1; padding-top: 10px;").arg(theme.error.name()));
    m_error->hide();
    column->addWidget(m_error);
    column->addWidget(suggestionPanel());
    // Takes up spare height once the body has reached its maximum, so the rows stay together at
    // the top.
    column->addStretch();
}

QWidget* ComposerForm::header()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 8);
    m_title->setFont(OstrelTheme::font(17, QFont::DemiBold));
    layout->addWidget(m_title);
    layout->addStretch();
    m_credits->setFont(OstrelTheme::font(12));
    m_credits->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().muted.name()));
    // An explicit hide outlasts showing the form, so the balance stays out of sight until it is
    // shown by its own call.
    m_credits->hide();
    layout->addWidget(m_credits);
    layout->addSpacing(8);
    layout->addWidget(m_close);
    return row;
}

// Puts a field, its name and an optional trailing widget above a dividing line. The line belongs
// to the row, so hiding the row leaves no stray rule behind.
QWidget* ComposerForm::fieldRow(const QString& hint, QLineEdit* field, bool labelled, QWidget* trailing)
{
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    if (labelled) {
        // The name stays in front of the row, so filled rows are told apart.
        line->addWidget(fieldLabel(hint));
    } else {
        // Without a name in front, the placeholder does that work, but only while the field is
        // empty.
        field->setPlaceholderText(hint);
    }
    // The name in front is a separate label that is not tied to the field, so the field carries
    // its own name for screen readers.
    field->setAccessibleName(hint);
    // The stretch gives spare width to the field, while the trailing widget keeps its own size.
    line->addWidget(field, 1);
    if (trailing) {
        line->addWidget(trailing);
    }
    column->addLayout(line);
    column->addWidget(dividerLine());
    return row;
}

QWidget* ComposerForm::actionRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const auto& theme = currentTheme();
    m_improve->setIcon(ostrelIcon(QStringLiteral("sparkles"), theme.accent, 16));
    // The two rings and Cancel start hidden and take no room, so their neighbours move when one of
    // them appears.
    m_improveRing->hide();
    layout->addWidget(m_improveRing);
    layout->addWidget(m_improve);
    layout->addWidget(m_actions);
    m_cancelAi->hide();
    layout->addWidget(m_cancelAi);
    layout->addWidget(m_attach);
    // Pushes Send and its ring to the right edge, away from the writing and attachment buttons.
    layout->addStretch();
    m_sendRing->hide();
    layout->addWidget(m_sendRing);
    m_send->setIcon(ostrelIcon(QStringLiteral("send"), theme.onAccent, 15));
    // Captions that fit in 96 pixels leave the button's width unchanged when showSending swaps
    // them.
    m_send->setMinimumWidth(96);
    layout->addWidget(m_send);
    return row;
}

// Fills m_signatureRow, which already exists, instead of making a new row, so the whole line can
// be shown later through that member.
QWidget* ComposerForm::signatureLine()
{
    auto* layout = new QHBoxLayout(m_signatureRow);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(6);
    m_includeSignature->setCursor(Qt::PointingHandCursor);
    // The check box has no text of its own because the signature stands in a separate label, so it
    // needs a name for screen readers.
    m_includeSignature->setAccessibleName(QStringLiteral("Include signature"));
    layout->addWidget(m_includeSignature);
    m_signatureText->setFont(OstrelTheme::font(12.5));
    m_signatureText->setColor(currentTheme().muted);
    layout->addWidget(m_signatureText, 1);
    m_signatureRow->hide();
    return m_signatureRow;
}

// Nests two widgets: the frame draws the border and background, and m_suggestionBox around it
// holds the 12 pixels of space above. Hiding the box therefore removes the panel and its gap
// together.
QWidget* ComposerForm::suggestionPanel()
{
    const auto& theme = currentTheme();
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("suggestionFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha value in the colour's name; the default form drops it, and the tint
    // would come out opaque. Selecting by object name keeps the border off the labels and buttons
    // inside.
    frame->setStyleSheet(
        QStringLiteral("#suggestionFrame { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(withOpacity(theme.accent, 0.06).name(QColor::HexArgb),
                withOpacity(theme.accent, 0.35).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(8);
    m_suggestion->setWordWrap(true);
    // Lets the user mark and copy part of the suggestion without taking it over.
    m_suggestion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_suggestion->setFont(OstrelTheme::font(14));
    column->addWidget(m_suggestion);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(m_useSuggestion);
    buttons->addWidget(m_keepMine);
    buttons->addStretch();
    m_creditsUsed->setFont(OstrelTheme::font(12));
    m_creditsUsed->setStyleSheet(QStringLiteral("color: %1;").arg(theme.muted.name()));
    m_creditsUsed->hide();
    buttons->addWidget(m_creditsUsed);
    column->addLayout(buttons);

    auto* spaced = new QVBoxLayout(m_suggestionBox);
    spaced->setContentsMargins(0, 12, 0, 0);
    spaced->addWidget(frame);
    m_suggestionBox->hide();
    return m_suggestionBox;
}

// Changes only the caption and the ring. Whether the button can be clicked stays as it was, so a
// caller that wants to block a second send has to do that itself.
void ComposerForm::showSending(bool sending)
{
    m_send->setText(sending ? QStringLiteral("Sending…") : QStringLiteral("Send"));
    m_sendRing->setVisible(sending);
}

} // namespace ostrel
