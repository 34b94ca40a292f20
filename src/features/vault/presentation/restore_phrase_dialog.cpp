#include "features/vault/presentation/restore_phrase_dialog.h"

#include "core/theme/ostrel_theme.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kWidth = 460;
constexpr int kLines = 3;

} // namespace

RestorePhraseDialog::RestorePhraseDialog(QWidget* parent)
    : OstrelDialog(QStringLiteral("Restore from recovery phrase"), kWidth, parent)
    , m_field(new QPlainTextEdit)
{
    addParagraph(QStringLiteral("Enter the 12-word phrase from the device where you turned sync on. Your mailbox "
                                "connections and AI keys will be decrypted onto this device."));
    m_field->setPlaceholderText(QStringLiteral("apple river candle …"));
    m_field->setTabChangesFocus(true);
    m_field->setFont(OstrelTheme::font(13.5));
    // Room for three lines; a longer text scrolls.
    const int padding = 2 * m_field->frameWidth() + 2 * static_cast<int>(m_field->document()->documentMargin()) + 12;
    m_field->setFixedHeight(kLines * m_field->fontMetrics().lineSpacing() + padding);
    body()->addWidget(m_field);
    auto* cancel = addButton(QStringLiteral("Cancel"), ButtonVariant::text);
    m_restore = addButton(QStringLiteral("Restore"), ButtonVariant::filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_restore, &QPushButton::clicked, this, &RestorePhraseDialog::submit);
    m_field->setFocus();
}

void RestorePhraseDialog::submit()
{
    const QString phrase = m_field->toPlainText();
    // The phrase goes no further than the text handed out.
    m_field->clear();
    if (phrase.trimmed().isEmpty()) {
        reject();
        return;
    }
    m_phrase = phrase;
    accept();
}

} // namespace ostrel
