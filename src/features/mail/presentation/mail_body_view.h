#pragma once

#include <QTextBrowser>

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

    // How many resources the rendering asked for (and got nothing).
    int refusedResources() const { return m_refusedResources; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void openLink(const QUrl& url);

    int m_refusedResources = 0;
};

} // namespace ostrel
