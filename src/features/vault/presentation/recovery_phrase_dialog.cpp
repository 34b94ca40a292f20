#include "features/vault/presentation/recovery_phrase_dialog.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "features/vault/presentation/secret_clipboard.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kWidth = 460;
constexpr qreal kPhrasePoints = 15;

} // namespace

RecoveryPhraseDialog::RecoveryPhraseDialog(const QString& phrase, std::shared_ptr<SecretClipboard> clipboard,
                                           QWidget* parent)
    : OstrelDialog(QStringLiteral("Your recovery phrase"), kWidth, parent)
    , m_phrase(new PlainLabel(phrase))
{
    // No close button in the title bar: the phrase is dismissed on purpose only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const auto& theme = currentTheme();
    addParagraph(QStringLiteral("Write these 12 words down somewhere safe. They are the only way to unlock your synced "
                                "credentials on a new device; we never see them and cannot recover them for you."));
    m_phrase->setObjectName(QStringLiteral("recoveryPhrase"));
    m_phrase->setWordWrap(true);
    m_phrase->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_phrase->setCursor(Qt::IBeamCursor);
    m_phrase->setFont(OstrelTheme::monospaceFont(kPhrasePoints));
    m_phrase->setStyleSheet(QStringLiteral("QLabel#recoveryPhrase { background: %1; color: %2; border: 1px solid %3;"
                                           " border-radius: 8px; padding: 14px 16px; }")
                                .arg(theme.background.name(), theme.text.name(), theme.line.name()));
    body()->addWidget(m_phrase);

    m_copy = addLeadingButton(QStringLiteral("Copy"), ButtonVariant::outlined);
    m_copy->setIcon(ostrelIcon(QStringLiteral("copy"), theme.text, 15));
    m_done = addButton(QStringLiteral("I wrote it down"), ButtonVariant::filled);
    m_done->setDefault(true);
    connect(m_copy, &QPushButton::clicked, this,
            [phrase, clipboard = std::move(clipboard)] { clipboard->copy(phrase); });
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
}

void RecoveryPhraseDialog::reject()
{
    // QDialog's close event also asks reject() and stays open when the
    // dialog is still shown after it.
}

} // namespace ostrel
