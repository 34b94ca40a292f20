#include "features/mail/presentation/reader/reader_actions.h"

#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/reader/receding_bar.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ostrel {

namespace {

constexpr int kIconSize = 17;

} // namespace

QWidget* readerActionBar(const ReaderActions& actions, const StoredMessage& answered, const StoredMessage& filed,
                         const QString& archiveLabel, const QString& deleteLabel)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto addButton = [&](MessageCommand command, const StoredMessage& message, const QString& label) {
        auto* button = flatIconButton(lookOf(command, message).icon, label, kIconSize);
        QObject::connect(button, &QToolButton::clicked, row,
                         [run = actions.run, command, message] { run(command, message); });
        layout->addWidget(button);
    };
    if (actions.canAnswer) {
        for (const auto command : {MessageCommand::reply, MessageCommand::replyAll, MessageCommand::forward}) {
            addButton(command, answered, lookOf(command, answered).text);
        }
    }
    layout->addStretch();
    addButton(MessageCommand::archive, filed, archiveLabel);
    addButton(MessageCommand::remove, filed, deleteLabel);
    return new RecedingBar(row);
}

} // namespace ostrel
