#include "features/mail/presentation/folders/search_page.h"

#include "core/theme/ostrel_theme.h"
#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/message_list/message_list_panel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

SearchPage::SearchPage(InboxContext context, Search search, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_search(search ? std::move(search) : Search([queries = m_context.queries](QString text) { return queries->search(text); }))
    , m_field(new QLineEdit)
    , m_results(new MessageListPanel(m_context, false))
    , m_fetch([this] { return m_search(m_text); },
              [this](const QList<StoredMessage>& messages) {
                  m_results->showResults(messages, QStringLiteral("No matches."), true);
              })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(10, 8, 16, 8);
    titleBar->setSpacing(6);
    auto* back = flatIconButton(QStringLiteral("arrow-left"), QStringLiteral("Back"), 18);
    titleBar->addWidget(back);
    m_field->setPlaceholderText(QStringLiteral("Search mail"));
    m_field->setFrame(false);
    m_field->setFont(OstrelTheme::font(16));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 4px 2px; }"));
    titleBar->addWidget(m_field, 1);
    layout->addLayout(titleBar);
    layout->addWidget(dividerLine());
    layout->addWidget(m_results, 1);

    m_results->showNothing();
    connect(back, &QToolButton::clicked, this, &SearchPage::closeRequested);
    connect(m_field, &QLineEdit::textChanged, this, &SearchPage::searchFor);
    connect(m_results, &MessageListPanel::openRequested, this, &SearchPage::openRequested);
}

void SearchPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus();
}

void SearchPage::searchFor(const QString& text)
{
    m_text = text.trimmed();
    if (m_text.isEmpty()) {
        m_fetch.dropAll();
        m_results->showNothing();
        return;
    }
    m_results->showWaiting();
    m_fetch.refresh();
}

} // namespace ostrel
