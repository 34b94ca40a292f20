#include "features/mail/presentation/reader/mail_link_follower.h"

#include <QPointer>
#include <QWidget>

namespace ostrel {

Confirmation otherHostQuestion(const MailLinkAction& action)
{
    return {
        .title = QStringLiteral("Open a different address?"),
        .text = QStringLiteral("The link shows %1, but it leads to %2.\n\nOpen it only if you trust %2.")
                    .arg(action.shownHost, action.targetHost),
        .confirmLabel = QStringLiteral("Open %1").arg(action.targetHost),
    };
}

QCoro::Task<void> followMailLink(QWidget* parent, InboxContext context, QUrl target, QStringList shownTexts)
{
    MailLinkAction action = mailLinkAction(target, shownTexts);
    if (action.kind == MailLinkAction::Kind::confirm) {
        const QPointer<QWidget> alive(parent);
        const Confirmation question = otherHostQuestion(action);
        const bool open = co_await askToConfirm(parent, question);
        if (!open || !alive) {
            co_return;
        }
        const bool mailto = target.scheme().compare(QStringLiteral("mailto"), Qt::CaseInsensitive) == 0;
        action.kind = mailto ? MailLinkAction::Kind::compose : MailLinkAction::Kind::browse;
    }
    if (action.kind == MailLinkAction::Kind::browse && context.openBrowser) {
        context.openBrowser(target);
    } else if (action.kind == MailLinkAction::Kind::compose && context.openComposer) {
        context.openComposer(composeSeedFor(target));
    }
}

} // namespace ostrel
