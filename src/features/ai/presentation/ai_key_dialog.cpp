#include "features/ai/presentation/ai_key_dialog.h"

#include "core/theme/select_box.h"
#include "features/ai/domain/provider_credentials.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kWidth = 440;
constexpr int kFieldHeight = 38;

} // namespace

AiKeyDialog::AiKeyDialog(const QString& provider, QWidget* parent)
    : OstrelDialog(QStringLiteral("Connect my own AI"), kWidth, parent)
    , m_provider(new SelectBox)
    , m_key(new QLineEdit)
{
    for (const auto& id : ai_providers::all()) {
        m_provider->addItem(ai_providers::displayName(id), id);
    }
    m_provider->setCurrentIndex(std::max(0, m_provider->findData(provider)));
    m_provider->setMinimumHeight(kFieldHeight);
    body()->addWidget(m_provider);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setPlaceholderText(QStringLiteral("API key"));
    m_key->setMinimumHeight(kFieldHeight);
    body()->addWidget(m_key);
    addParagraph(QStringLiteral("Selected email content will be sent to this provider under its own privacy, "
                                "retention, and billing terms. The key is stored in this device's secure storage and "
                                "never shown again in full."));
    auto* cancel = addButton(QStringLiteral("Cancel"), ButtonVariant::text);
    m_save = addButton(QStringLiteral("I understand, save key"), ButtonVariant::filled);
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AiKeyDialog::save);
    m_key->setFocus();
}

void AiKeyDialog::save()
{
    const QString key = m_key->text().trimmed();
    // The key goes no further than the choice handed out.
    m_key->clear();
    if (key.isEmpty()) {
        reject();
        return;
    }
    m_choice = AiKeyChoice{.provider = m_provider->currentData().toString(), .key = key};
    accept();
}

} // namespace ostrel
