#include "features/mail/presentation/narrow_inbox.h"

#include "core/theme/elided_label.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/progress_ring.h"
#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/inbox_texts.h"
#include "features/mail/presentation/message_list_panel.h"
#include "features/mail/presentation/reader_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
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
    , m_pages(new QStackedWidget)
    , m_listPage(new QWidget)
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
    m_pages->addWidget(m_listPage);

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
    m_context.searchQuery->watch(this, [this](const QString& query) { m_list->showMessages(m_state, query); });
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

    // Searching happens in place: the field fills the list with results.
    m_search = new QLineEdit(m_context.searchQuery->value());
    m_search->setPlaceholderText(QStringLiteral("Search emails…"));
    m_search->setClearButtonEnabled(true);
    m_search->setVisible(!m_search->text().isEmpty());
    column->addWidget(m_search);
    connect(search, &QToolButton::clicked, this, [this] {
        m_search->setVisible(true);
        m_search->setFocus();
    });
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_context.searchQuery->publish(text); });
    connect(m_sync, &QToolButton::clicked, this, [this] { m_scope.start(m_context.mail->sync()); });
    return bar;
}

void NarrowInbox::showState(const MailState& state)
{
    m_state = state;
    m_title->setText(narrowInboxTitle(state.accounts));
    m_sync->setEnabled(!state.syncing);
    m_syncFace->setCurrentIndex(state.syncing ? 1 : 0);
    m_list->showMessages(state, m_context.searchQuery->value());
}

void NarrowInbox::openReader(const StoredMessage& message)
{
    closeReader();
    m_reader = new ReaderPage(m_context, message);
    connect(m_reader, &ReaderPage::closeRequested, this, &NarrowInbox::closeReader);
    m_pages->addWidget(m_reader);
    m_pages->setCurrentWidget(m_reader);
}

void NarrowInbox::closeReader()
{
    if (m_reader) {
        m_pages->removeWidget(m_reader);
        m_reader->deleteLater();
        m_reader = nullptr;
    }
    m_pages->setCurrentWidget(m_listPage);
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
