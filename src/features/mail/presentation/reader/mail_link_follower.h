#pragma once

#include "features/mail/presentation/screen_logic/inbox_context.h"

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

} // namespace ostrel
