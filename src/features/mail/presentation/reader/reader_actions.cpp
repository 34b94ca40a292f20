#include "features/mail/presentation/reader/reader_actions.h"

#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/reader/receding_bar.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ostrel {

namespace {

constexpr int kIconSize = 17;

} // namespace

QWidget* readerActionBar(const ReaderActions& actions, const StoredMessage& answered, const QString& archiveLabel,
                         const QString& deleteLabel)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (actions.answer) {
        const struct {
            const char* icon;
            const char* label;
            DraftKind kind;
        } answers[] = {{"reply", "Reply", DraftKind::reply},
                       {"reply-all", "Reply all", DraftKind::replyAll},
                       {"forward", "Forward", DraftKind::forward}};
        for (const auto& entry : answers) {
            auto* button = flatIconButton(QLatin1String(entry.icon), QLatin1String(entry.label), kIconSize);
            QObject::connect(button, &QToolButton::clicked, row,
                             [answer = actions.answer, answered, kind = entry.kind] { answer(answered, kind); });
            layout->addWidget(button);
        }
    }
    layout->addStretch();
    auto* archive = flatIconButton(QStringLiteral("archive"), archiveLabel, kIconSize);
    auto* remove = flatIconButton(QStringLiteral("trash-2"), deleteLabel, kIconSize);
    QObject::connect(archive, &QToolButton::clicked, row, actions.archive);
    QObject::connect(remove, &QToolButton::clicked, row, actions.remove);
    layout->addWidget(archive);
    layout->addWidget(remove);
    return new RecedingBar(row);
}

} // namespace ostrel
