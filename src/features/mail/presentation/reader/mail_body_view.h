#pragma once

#include "features/mail/domain/stored_body.h"

#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

#include <optional>

namespace ostrel {

// Shows a message body in the reading style. HTML is sanitised first, and
// the view loads no resource of any kind (no network, no local files), so
// rendering mail never reaches out. A link shows its target as a tool tip
// while the pointer is over it and opens nothing itself: a click reports
// the target with the texts it is shown with.
class MailBodyView : public QTextBrowser {
    Q_OBJECT
public:
    explicit MailBodyView(QWidget* parent = nullptr);

    void setMailHtml(const QString& html);
    void setMailText(const QString& text);
    // The body's HTML when it holds more than white space; else its plain
    // text, else the message's preview, else a line saying there is no text.
    void showBody(const std::optional<StoredBody>& body, const std::optional<QString>& preview);
    // Grows to the height of its text instead of scrolling (bodies stacked
    // in a scrolling conversation).
    void setFitsContent(bool fits);

    // How many resources the rendering asked for (and got nothing).
    int refusedResources() const { return m_refusedResources; }
    // The target of the link under the pointer, as shown on hover; empty
    // when the pointer is over none.
    const QString& hoveredLinkText() const { return m_hoveredLink; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // A link was clicked or activated from the keyboard; `shownTexts` are
    // the texts of every anchor of the body with this target.
    void linkActivated(const QUrl& target, const QStringList& shownTexts);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void reportLink(const QUrl& url);
    void hoverLink(const QUrl& url);
    QStringList anchorTexts(const QUrl& url) const;

    void fitHeight();

    int m_refusedResources = 0;
    QString m_hoveredLink;
    bool m_fitsContent = false;
};

} // namespace ostrel
