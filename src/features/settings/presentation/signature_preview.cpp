#include "features/settings/presentation/signature_preview.h"

#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "features/mail/presentation/reader/mail_body_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kRadius = 8;
constexpr int kPadding = 12;
constexpr int kHeight = 132;

} // namespace

SignaturePreview::SignaturePreview(QWidget* parent)
    : QFrame(parent)
    , m_rendering(new MailBodyView)
    , m_empty(new PlainLabel(QStringLiteral("No signature.")))
{
    const auto& theme = currentTheme();
    setObjectName(QStringLiteral("signaturePreview"));
    setStyleSheet(QStringLiteral("QFrame#signaturePreview { background: %1; border: 1px solid %2;"
                                 " border-radius: %3px; }")
                      .arg(theme.background.name(), theme.line.name())
                      .arg(kRadius));
    // Long signatures scroll inside the box; the dialog keeps its height.
    setFixedHeight(kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding - 4, kPadding, kPadding - 4);
    m_empty->setFont(OstrelTheme::font(13.5));
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(theme.muted.name()));
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_empty->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(m_rendering);
    layout->addWidget(m_empty);
    showSignature({});
}

void SignaturePreview::showSignature(const QString& html)
{
    const bool blank = html.trimmed().isEmpty();
    if (!blank) {
        m_rendering->setMailHtml(html);
    }
    m_rendering->setVisible(!blank);
    m_empty->setVisible(blank);
}

} // namespace ostrel
