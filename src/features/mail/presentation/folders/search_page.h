#pragma once

#include "features/mail/presentation/screen_logic/inbox_context.h"
#include "features/mail/presentation/screen_logic/message_fetch.h"

#include <QWidget>

class QLineEdit;

namespace ostrel {

class MessageListPanel;

// The narrow layout's search: a field in the title bar and, below it,
// nothing while the text is blank, a ring while the newest search runs,
// "No matches." or one row per result. Its text lives and dies with the
// page; it shares nothing with the desktop inbox's search.
class SearchPage : public QWidget {
    Q_OBJECT
public:
    using Search = std::function<QCoro::Task<QList<StoredMessage>>(QString text)>;

    // `search` finds the messages for a trimmed text: the mail controller's
    // search when absent.
    SearchPage(InboxContext context, Search search = {}, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    MessageListPanel* results() const { return m_results; }

Q_SIGNALS:
    void closeRequested();
    void openRequested(const StoredMessage& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void searchFor(const QString& text);

    InboxContext m_context;
    Search m_search;
    QLineEdit* m_field;
    MessageListPanel* m_results;
    QString m_text;
    MessageFetch m_fetch;
};

} // namespace ostrel
