#include "features/settings/presentation/settings_screen.h"

#include "core/theme/theme_widgets.h"
#include "features/ai/presentation/intelligence_card.h"
#include "features/settings/presentation/account_card.h"
#include "features/settings/presentation/privacy_card.h"
#include "features/settings/presentation/signatures_card.h"
#include "features/vault/presentation/vault_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kMargin = 16;
constexpr int kSectionGap = 20;
constexpr int kLabelGap = 8;
constexpr int kMaxColumnWidth = 720;

} // namespace

SettingsScreen::SettingsScreen(SettingsContext context, QWidget* parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea)
    , m_account(new AccountCard(context.session))
    , m_vault(new VaultCard(VaultCardDependencies{
          .vault = context.vault,
          .session = context.session,
          .clipboard = context.clipboard,
          .mailReplaced = context.mailReplaced,
      }))
    , m_signatures(new SignaturesCard(context.mail, context.queries))
    , m_intelligence(new IntelligenceCard(context.ai, context.testLocalModel))
    , m_privacy(new PrivacyCard)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pageTitleBar(QStringLiteral("Settings")));

    auto* column = new QWidget;
    column->setMaximumWidth(kMaxColumnWidth);
    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);
    const std::pair<QString, QWidget*> order[] = {
        {QStringLiteral("Account"), m_account},
        {QStringLiteral("Sync & recovery"), m_vault},
        {QStringLiteral("Signatures"), m_signatures},
        {QStringLiteral("Intelligence"), m_intelligence},
        {QStringLiteral("Privacy"), m_privacy},
    };
    bool first = true;
    for (const auto& [label, card] : order) {
        if (!first) {
            sections->addSpacing(kSectionGap);
        }
        first = false;
        auto* title = sectionLabel(label);
        title->setContentsMargins(4, 0, 0, 0);
        sections->addWidget(title);
        sections->addSpacing(kLabelGap);
        sections->addWidget(card);
    }
    sections->addStretch();

    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    centre->addWidget(column);
    m_scroll->setWidget(page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // setWidget() turns the background on; the cards sit on the page.
    page->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
}

} // namespace ostrel
