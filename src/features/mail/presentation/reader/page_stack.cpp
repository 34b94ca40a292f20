#include "features/mail/presentation/reader/page_stack.h"

#include "features/mail/presentation/reader/reader_page.h"

namespace ostrel {

PageStack::PageStack(QWidget* base, QWidget* parent)
    : QStackedWidget(parent)
{
    addWidget(base);
}

void PageStack::push(QWidget* page)
{
    addWidget(page);
    setCurrentWidget(page);
}

void PageStack::pop()
{
    if (count() <= 1) {
        return;
    }
    QWidget* page = widget(count() - 1);
    removeWidget(page);
    // Later: the page may be the sender of the request to close it.
    page->deleteLater();
    setCurrentIndex(count() - 1);
}

ReaderPage* PageStack::pushReader(const InboxContext& context, const StoredMessage& message)
{
    auto* reader = new ReaderPage(context, message);
    connect(reader, &ReaderPage::closeRequested, this, [this, reader] {
        if (top() == reader) {
            pop();
        }
    });
    push(reader);
    return reader;
}

} // namespace ostrel
