#pragma once

#include "core/theme/confirmation_prompt.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"
#include "features/mail/presentation/screen_logic/mail_link.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace ostrel {

// Carries out a click on a link in a mail body as mailLinkAction judges it:
// http and https open in the browser, mailto in the compose window, and a
// link whose text names another host than its target asks first, over
// `parent`, naming both hosts.
QCoro::Task<void> followMailLink(QWidget* parent, InboxContext context, QUrl target, QStringList shownTexts);

// The question asked before a link whose text names another host.
Confirmation otherHostQuestion(const MailLinkAction& action);

} // namespace ostrel
