#include "features/settings/presentation/signature_dialog.h"

#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "features/settings/presentation/signature_preview.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kWidth = 520;
constexpr qreal kCodePoints = 12.5;
constexpr int kMinLines = 4;
constexpr int kMaxLines = 8;
// Room for rounding, so the last line is never cut.
constexpr int kSlack = 2;

const QString kSampleSignature = QStringLiteral(
    "<b>Ann Example</b><br>\n"
    "Head of Research · Example Labs<br>\n"
    "<a href=\"https://example.com\">example.com</a>");

int visualLineCount(const QPlainTextEdit& field)
{
    int lines = 0;
    for (QTextBlock block = field.document()->begin(); block.isValid(); block = block.next()) {
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    return lines;
}

} // namespace

SignatureDialog::SignatureDialog(const QString& account, const QString& current, QWidget* parent)
    : OstrelDialog(QStringLiteral("Signature for ") + account, kWidth, parent)
    , m_field(new QPlainTextEdit)
    , m_preview(new SignaturePreview)
{
    m_field->setFont(OstrelTheme::monospaceFont(kCodePoints));
    m_field->setPlaceholderText(kSampleSignature);
    m_field->setTabChangesFocus(true);
    m_field->setPlainText(current);
    body()->addWidget(m_field);
    auto* previewLabel = new PlainLabel(QStringLiteral("PREVIEW"));
    previewLabel->setFont(OstrelTheme::font(11, QFont::DemiBold, 1.1));
    previewLabel->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().muted.name()));
    body()->addSpacing(4);
    body()->addWidget(previewLabel);
    body()->addWidget(m_preview);

    m_remove = addLeadingButton(QStringLiteral("Remove signature"), ButtonVariant::text);
    m_cancel = addButton(QStringLiteral("Cancel"), ButtonVariant::text);
    m_save = addButton(QStringLiteral("Save"), ButtonVariant::filled);
    connect(m_remove, &QPushButton::clicked, this, [this] { finishWith({.signature = std::nullopt}); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { finishWith({.signature = m_field->toPlainText()}); });
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        m_preview->showSignature(m_field->toPlainText());
        fitField();
    });
    m_preview->showSignature(current);
    // The style sheet's padding is known once the field is polished.
    m_field->ensurePolished();
    fitField();
    m_field->setFocus();
}

void SignatureDialog::finishWith(SignatureChange change)
{
    m_change = std::move(change);
    accept();
}

void SignatureDialog::fitField()
{
    const int needed = visualLineCount(*m_field);
    const int lines = std::clamp(needed, kMinLines, kMaxLines);
    // Below the most lines the field grows instead of scrolling.
    m_field->setVerticalScrollBarPolicy(needed > kMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The style sheet's border and padding are the field's contents margins.
    const QMargins margins = m_field->contentsMargins();
    const int height = lines * m_field->fontMetrics().lineSpacing()
                       + 2 * static_cast<int>(m_field->document()->documentMargin()) + margins.top() + margins.bottom()
                       + kSlack;
    if (m_field->height() != height) {
        m_field->setFixedHeight(height);
        fitHeight();
    }
}

} // namespace ostrel
