#include "features/mail/presentation/inbox/narrow_inbox.h"

#include "core/theme/elided_label.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/progress_ring.h"
#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/folders/search_page.h"
#include "features/mail/presentation/message_list/message_list_panel.h"
#include "features/mail/presentation/reader/page_stack.h"
#include "features/mail/presentation/reader/reader_page.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kComposeMargin = 18;

} // namespace

NarrowInbox::NarrowInbox(InboxContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_listPage(new QWidget)
    , m_pages(new PageStack(m_listPage))
    , m_list(new MessageListPanel(m_context, false))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    auto* listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(makeTitleBar());
    listLayout->addWidget(m_list, 1);

    if (m_context.canCompose()) {
        m_compose = new QPushButton(ostrelIcon(QStringLiteral("pen-line"), Qt::white, 16), QStringLiteral("Compose"),
                                    m_listPage);
        m_compose->setProperty("variant", QStringLiteral("filled"));
        m_compose->setCursor(Qt::PointingHandCursor);
        m_compose->setFixedHeight(46);
        m_compose->setMinimumWidth(130);
        connect(m_compose, &QPushButton::clicked, this, [this] { m_context.openComposer(std::nullopt); });
    }
    connect(m_list, &MessageListPanel::openRequested, this, &NarrowInbox::openReader);
}

NarrowInbox::~NarrowInbox()
{
    m_scope.dispose();
}

QWidget* NarrowInbox::makeTitleBar()
{
    auto* bar = new QWidget;
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 10, 10, 6);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    m_title = new ElidedLabel;
    m_title->setFont(OstrelTheme::font(17, QFont::DemiBold, -0.2));
    row->addWidget(m_title, 1);
    auto* search = flatIconButton(QStringLiteral("search"), QStringLiteral("Search"), 18);
    row->addWidget(search);
    m_sync = flatIconButton(QStringLiteral("refresh-cw"), QStringLiteral("Sync now"), 18);
    m_syncFace = new QStackedWidget;
    m_syncFace->setFixedSize(m_sync->sizeHint());
    m_syncFace->addWidget(m_sync);
    m_syncFace->addWidget(centredProgressRing(14));
    row->addWidget(m_syncFace);
    column->addLayout(row);
    connect(search, &QToolButton::clicked, this, &NarrowInbox::openSearch);
    connect(m_sync, &QToolButton::clicked, this, [this] { m_scope.start(m_context.mail->sync()); });
    return bar;
}

void NarrowInbox::showState(const MailState& state)
{
    m_state = state;
    m_title->setText(narrowInboxTitle(state.accounts));
    m_sync->setEnabled(!state.syncing);
    m_syncFace->setCurrentIndex(state.syncing ? 1 : 0);
    // The desktop inbox's search text does not filter this list: the
    // narrow layout searches on a page of its own.
    m_list->showMessages(state, QString());
}

ReaderPage* NarrowInbox::readerPage() const
{
    return qobject_cast<ReaderPage*>(m_pages->top());
}

SearchPage* NarrowInbox::searchPage() const
{
    return qobject_cast<SearchPage*>(m_pages->top());
}

ReaderPage* NarrowInbox::openReader(const StoredMessage& message)
{
    return m_pages->pushReader(m_context, message);
}

SearchPage* NarrowInbox::openSearch()
{
    auto* page = new SearchPage(m_context);
    connect(page, &SearchPage::closeRequested, m_pages, &PageStack::pop);
    connect(page, &SearchPage::openRequested, this, &NarrowInbox::openReader);
    m_pages->push(page);
    return page;
}

void NarrowInbox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeComposeButton();
}

void NarrowInbox::placeComposeButton()
{
    if (m_compose) {
        const QSize size = m_compose->sizeHint().expandedTo(m_compose->minimumSize());
        m_compose->setGeometry(m_listPage->width() - size.width() - kComposeMargin,
                               m_listPage->height() - size.height() - kComposeMargin, size.width(), 46);
        m_compose->raise();
    }
}

} // namespace ostrel
