#include "features/mail/presentation/reader/mail_body_view.h"

#include "core/html/html_sanitizer.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_tool_tip.h"
#include "features/mail/presentation/screen_logic/mail_link.h"

#include <QHelpEvent>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QtMath>

namespace ostrel {

namespace {

QString readingStyleSheet(const ReadingBodyStyle& style)
{
    return QStringLiteral("body { color: %1; line-height: %2%; } a { color: %3; } "
                          "blockquote { color: %4; margin-left: 12px; }")
        .arg(style.color.name())
        .arg(qRound(style.lineHeight * 100))
        .arg(currentTheme().accent.name(), currentTheme().muted.name());
}

} // namespace

MailBodyView::MailBodyView(QWidget* parent)
    : QTextBrowser(parent)
{
    const auto style = readingBodyStyle(currentTheme());
    setFont(style.font);
    setFrameShape(QFrame::NoFrame);
    // Reading text sits on the page, not in a field.
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; padding: 0; }"));
    viewport()->setAutoFillBackground(false);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    document()->setDefaultStyleSheet(readingStyleSheet(style));
    connect(this, &QTextBrowser::anchorClicked, this, &MailBodyView::reportLink);
    connect(this, qOverload<const QUrl&>(&QTextBrowser::highlighted), this, &MailBodyView::hoverLink);
}

void MailBodyView::setMailHtml(const QString& html)
{
    setHtml(sanitizeMailHtml(html));
}

void MailBodyView::setMailText(const QString& text)
{
    setPlainText(text);
}

void MailBodyView::showBody(const std::optional<StoredBody>& body, const std::optional<QString>& preview)
{
    if (body && body->html && !body->html->trimmed().isEmpty()) {
        setMailHtml(*body->html);
    } else if (body && body->plainText && !body->plainText->trimmed().isEmpty()) {
        setMailText(*body->plainText);
    } else if (preview && !preview->trimmed().isEmpty()) {
        setMailText(*preview);
    } else {
        setMailText(QStringLiteral("This message has no readable text yet."));
    }
    fitHeight();
}

void MailBodyView::setFitsContent(bool fits)
{
    m_fitsContent = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitHeight();
}

QSize MailBodyView::sizeHint() const
{
    if (!m_fitsContent) {
        return QTextBrowser::sizeHint();
    }
    const QMargins margins = contentsMargins();
    return {QTextBrowser::sizeHint().width(), qCeil(document()->size().height()) + margins.top() + margins.bottom()};
}

void MailBodyView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    fitHeight();
}

void MailBodyView::fitHeight()
{
    if (m_fitsContent) {
        document()->setTextWidth(viewport()->width());
        const QMargins margins = contentsMargins();
        setFixedHeight(qCeil(document()->size().height()) + margins.top() + margins.bottom());
    }
}

QVariant MailBodyView::loadResource(int type, const QUrl&)
{
    ++m_refusedResources;
    // Never a null answer: on one QTextDocument reads a local or relative
    // path from disk itself, and an image that does not decode is loaded
    // again straight from its path.
    if (type == QTextDocument::ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    return QByteArray();
}

void MailBodyView::reportLink(const QUrl& url)
{
    Q_EMIT linkActivated(url, anchorTexts(url));
}

void MailBodyView::hoverLink(const QUrl& url)
{
    m_hoveredLink = url.isEmpty() ? QString() : linkHoverText(url);
}

bool MailBodyView::viewportEvent(QEvent* event)
{
    // The target is shown only through the plain tool tip, never as the
    // document's own (rich) tool tip.
    if (event->type() == QEvent::ToolTip) {
        if (!m_hoveredLink.isEmpty()) {
            showPlainToolTip(static_cast<QHelpEvent*>(event)->globalPos(), m_hoveredLink, viewport());
        }
        return true;
    }
    return QTextBrowser::viewportEvent(event);
}

QStringList MailBodyView::anchorTexts(const QUrl& url) const
{
    QStringList texts;
    QString current;
    const auto finish = [&texts, &current] {
        if (!current.isEmpty()) {
            texts << current;
            current.clear();
        }
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.isAnchor() && QUrl(format.anchorHref()) == url) {
                current += fragment.fragment().text();
            } else {
                finish();
            }
        }
        finish();
    }
    return texts;
}

} // namespace ostrel
