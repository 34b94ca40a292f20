#include "features/mail/presentation/mail_body_view.h"

#include "core/html/html_sanitizer.h"
#include "core/theme/ostrel_theme.h"

#include <QDesktopServices>
#include <QTextDocument>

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
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    document()->setDefaultStyleSheet(readingStyleSheet(style));
    connect(this, &QTextBrowser::anchorClicked, this, &MailBodyView::openLink);
}

void MailBodyView::setMailHtml(const QString& html)
{
    setHtml(sanitizeMailHtml(html));
}

void MailBodyView::setMailText(const QString& text)
{
    setPlainText(text);
}

QVariant MailBodyView::loadResource(int, const QUrl&)
{
    ++m_refusedResources;
    return {};
}

void MailBodyView::openLink(const QUrl& url)
{
    const QString href = url.toString(QUrl::FullyEncoded);
    if (isOpenableLink(href)) {
        QDesktopServices::openUrl(url);
    }
}

} // namespace ostrel
