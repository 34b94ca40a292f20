#pragma once

#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QStackedWidget>

namespace ostrel {

class ReaderPage;

// Pages pushed over a base page, the top one shown. Popping deletes the top
// page and shows the one below; the base page stays.
class PageStack : public QStackedWidget {
public:
    explicit PageStack(QWidget* base, QWidget* parent = nullptr);

    void push(QWidget* page);
    void pop();
    QWidget* top() const { return currentWidget(); }
    int depth() const { return count(); }

    // Pushes the full-page reader for `message`; its back button pops it.
    ReaderPage* pushReader(const InboxContext& context, const StoredMessage& message);
};

} // namespace ostrel
