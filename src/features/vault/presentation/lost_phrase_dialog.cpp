#include "features/vault/presentation/lost_phrase_dialog.h"

#include <QPushButton>

namespace ostrel {

namespace {

constexpr int kWidth = 460;

} // namespace

LostPhraseDialog::LostPhraseDialog(QWidget* parent)
    : OstrelDialog(QStringLiteral("What if I lose my phrase?"), kWidth, parent)
{
    addParagraph(QStringLiteral(
        "Nothing happens to your mail, your account, or your billing.\n\n"
        "Your mail already lives on your devices, and this device keeps working exactly as it does now. The phrase "
        "only unlocks the encrypted backup used to set up new devices.\n\n"
        "If you lose it: turn sync off and on again here to get a fresh phrase, and reconnect your email accounts on "
        "your other devices. That is the entire recovery. By design, there is nothing on our servers worth stealing "
        "and nothing we could hand over."));
    auto* done = addButton(QStringLiteral("Got it"), ButtonVariant::filled);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace ostrel
