#include "features/ai/presentation/intelligence_card.h"

#include "core/theme/flow_layout.h"
#include "core/theme/list_tile.h"
#include "core/theme/ostrel_dialog.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/theme_widgets.h"
#include "features/ai/presentation/ai_key_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kCheckSize = 18;
// The buttons line up with the choices' titles: tile padding, icon, gap.
constexpr int kButtonIndent = 16 + 18 + 14;
constexpr int kButtonGap = 8;
const char* const kCheckedProperty = "checked";

} // namespace

IntelligenceCard::IntelligenceCard(std::shared_ptr<AiSettingsController> ai, LocalModelTest testLocalModel,
                                   QWidget* parent)
    : CardPanel(parent)
    , m_ai(std::move(ai))
    , m_testLocalModel(std::move(testLocalModel))
{
    m_ai->state().watch(this, [this](const AiSettings& settings) { showSettings(settings); });
    showSettings(m_ai->state().value());
    m_scope.start(m_scope.within(m_ai->load()));
}

IntelligenceCard::~IntelligenceCard()
{
    m_scope.dispose();
}

QList<ListTile*> IntelligenceCard::choices() const
{
    QList<ListTile*> found;
    if (content()) {
        for (auto* tile : content()->findChildren<ListTile*>()) {
            if (tile->isClickable()) {
                found.append(tile);
            }
        }
    }
    return found;
}

bool IntelligenceCard::isChecked(const ListTile* choice)
{
    return choice->property(kCheckedProperty).toBool();
}

QString IntelligenceCard::personalSubtitle(const AiSettings& settings)
{
    if (!settings.maskedKey) {
        return QStringLiteral("Use an OpenRouter, OpenAI, Anthropic, or Gemini account under its own terms.");
    }
    return settings.provider + QStringLiteral(" · ") + *settings.maskedKey;
}

QString IntelligenceCard::localSubtitle(const AiSettings& settings)
{
    if (!settings.hasLocalEndpoint()) {
        return QStringLiteral("Run AI on this machine with Ollama; email text never leaves your device.");
    }
    return *settings.localModel + QStringLiteral(" · ") + settings.localUrl;
}

void IntelligenceCard::showSettings(const AiSettings& settings)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);

    auto* managed = choice(QStringLiteral("sparkles"), QStringLiteral("Included AI"),
                           QStringLiteral("Ready immediately, covered by your monthly credits, zero-data-retention "
                                          "routing."),
                           settings.mode == AiProviderMode::managed);
    connect(managed, &ListTile::clicked, this,
            [this] { m_scope.start(m_scope.within(m_ai->setMode(AiProviderMode::managed))); });
    auto* personal = choice(QStringLiteral("key-round"), QStringLiteral("My own AI provider"),
                            personalSubtitle(settings), settings.mode == AiProviderMode::personal);
    connect(personal, &ListTile::clicked, this, [this] { m_scope.start(choosePersonal()); });
    auto* local = choice(QStringLiteral("cpu"), QStringLiteral("Local model"), localSubtitle(settings),
                         settings.mode == AiProviderMode::local);
    connect(local, &ListTile::clicked, this, [this] { m_scope.start(chooseLocal()); });

    layout->addWidget(managed);
    layout->addWidget(dividerLine());
    layout->addWidget(personal);
    if (settings.maskedKey) {
        auto* replace = actionButton(QStringLiteral("Replace key"), [this] { m_scope.start(askKey()); });
        // The controller forgets the removed key in the vault too.
        auto* remove = actionButton(QStringLiteral("Remove"),
                                    [this] { m_scope.start(m_scope.within(m_ai->deleteKey())); });
        layout->addWidget(buttonRow({replace, remove}));
    }
    layout->addWidget(dividerLine());
    layout->addWidget(local);
    if (settings.hasLocalEndpoint()) {
        auto* change = actionButton(QStringLiteral("Change endpoint"), [this] { m_scope.start(askLocalModel()); });
        layout->addWidget(buttonRow({change}));
    }
    layout->addWidget(dividerLine());
    auto* later = new ListTile(QStringLiteral("Local AI (Ollama, LM Studio)"),
                               QStringLiteral("Email content never leaves your device or network. Execution wiring "
                                              "lands with the local-model release."));
    later->setIcon(QStringLiteral("monitor"));
    layout->addWidget(later);
    setContent(column);
}

ListTile* IntelligenceCard::choice(const QString& icon, const QString& title, const QString& subtitle, bool checked)
{
    auto* tile = new ListTile(title, subtitle);
    tile->setIcon(icon);
    tile->setClickable(true);
    tile->setProperty(kCheckedProperty, checked);
    tile->setAccessibleName(title);
    auto* mark = new PlainLabel;
    mark->setFixedSize(kCheckSize, kCheckSize);
    if (checked) {
        mark->setPixmap(ostrelPixmap(QStringLiteral("check"), currentTheme().accent, kCheckSize, devicePixelRatioF()));
        mark->setAccessibleName(QStringLiteral("Selected"));
    }
    tile->addTrailing(mark);
    return tile;
}

QWidget* IntelligenceCard::buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QWidget;
    auto* flow = new FlowLayout(kButtonGap, row);
    flow->setContentsMargins(kButtonIndent, 0, 16, 12);
    for (auto* button : buttons) {
        flow->addWidget(button);
    }
    return row;
}

QPushButton* IntelligenceCard::actionButton(const QString& label, std::function<void()> onClick)
{
    auto* button = new QPushButton(label);
    styleButton(*button, ButtonVariant::outlined);
    connect(button, &QPushButton::clicked, this, std::move(onClick));
    return button;
}

QCoro::Task<void> IntelligenceCard::choosePersonal()
{
    if (!m_ai->state().value().maskedKey) {
        co_await askKey();
        co_return;
    }
    co_await m_scope.within(m_ai->setMode(AiProviderMode::personal));
}

QCoro::Task<void> IntelligenceCard::chooseLocal()
{
    if (!m_ai->state().value().hasLocalEndpoint()) {
        co_await askLocalModel();
        co_return;
    }
    co_await m_scope.within(m_ai->setMode(AiProviderMode::local));
}

QCoro::Task<void> IntelligenceCard::askKey()
{
    auto* dialog = new AiKeyDialog(m_ai->state().value().provider, this);
    const auto choice = co_await m_scope.within(outcomeOf(dialog));
    if (!choice) {
        co_return;
    }
    // Saving the key also backs it up to the vault.
    co_await m_scope.within(m_ai->saveKey(choice->provider, choice->key));
    co_await m_scope.within(m_ai->setMode(AiProviderMode::personal));
}

QCoro::Task<void> IntelligenceCard::askLocalModel()
{
    auto* dialog = new LocalModelDialog(m_ai->state().value(), m_testLocalModel, this);
    const auto choice = co_await m_scope.within(outcomeOf(dialog));
    if (!choice) {
        co_return;
    }
    co_await m_scope.within(m_ai->setLocalEndpoint(choice->model, choice->endpoint));
    co_await m_scope.within(m_ai->setMode(AiProviderMode::local));
}

} // namespace ostrel
