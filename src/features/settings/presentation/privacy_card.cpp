#include "features/settings/presentation/privacy_card.h"

#include "core/theme/list_tile.h"
#include "core/theme/theme_widgets.h"

#include <QFrame>
#include <QVBoxLayout>

namespace ostrel {

namespace {

struct Statement {
    QString icon;
    QString title;
    QString text;
};

const Statement kStatements[] = {
    {QStringLiteral("hard-drive"), QStringLiteral("Your mail lives here"),
     QStringLiteral("Messages are stored in an encrypted database on this device. Our servers never keep your "
                    "mailbox.")},
    {QStringLiteral("sparkles"), QStringLiteral("AI is opt-in, per action"),
     QStringLiteral("Nothing is sent to any AI provider unless you explicitly ask, and only the content you selected "
                    "is sent. AI features can be turned off entirely.")},
    {QStringLiteral("eye-off"), QStringLiteral("Trackers are unwelcome"),
     QStringLiteral("Remote images and tracking pixels can be blocked; screening keeps unknown senders out of your "
                    "inbox until you decide.")},
};

} // namespace

PrivacyCard::PrivacyCard(QWidget* parent)
    : CardPanel(parent)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    bool first = true;
    for (const auto& statement : kStatements) {
        if (!first) {
            layout->addWidget(dividerLine());
        }
        first = false;
        auto* item = new ListTile(statement.title, statement.text);
        item->setIcon(statement.icon);
        layout->addWidget(item);
    }
    setContent(column);
}

} // namespace ostrel
