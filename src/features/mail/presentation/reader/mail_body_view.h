#pragma once

#include "features/mail/domain/stored_body.h"

#include <QTextBrowser>

#include <optional>

namespace ostrel {

// Shows a message body in the reading style. HTML is sanitised first, and
// the view loads no resource of any kind (no network, no local files), so
// rendering mail never reaches out. Links open in the system browser only
// when clicked, and only http, https and mailto.
class MailBodyView : public QTextBrowser {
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

    QSize sizeHint() const override;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void openLink(const QUrl& url);

    void fitHeight();

    int m_refusedResources = 0;
    bool m_fitsContent = false;
};

} // namespace ostrel
