#pragma once

#include "features/mail/domain/reply_seed.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>

namespace ostrel {

// What a click on a link in a mail body leads to.
struct MailLinkAction {
    enum class Kind : std::uint8_t {
        // Not http, https or mailto: nothing happens.
        ignore,
        // An http or https address: the browser.
        browse,
        // A mailto address: the compose window.
        compose,
        // The link's text is an address of another host than its target:
        // ask first, naming both.
        confirm,
    };
    Kind kind = Kind::ignore;
    QString shownHost;
    QString targetHost;
};

// Judges a clicked link by its target and the texts it is shown with
// (every anchor of the body with that target).
MailLinkAction mailLinkAction(const QUrl& target, const QStringList& shownTexts);

// The host an address written in a link's text names ("https://bank.example/x",
// "www.bank.example", "help@bank.example"), or empty when the text is no address.
QString hostNamedBy(const QString& shownText);

// The compose window a mailto link opens: its recipients, copies and subject.
ReplySeed composeSeedFor(const QUrl& mailto);

// How a link's target is shown while the pointer is over it.
QString linkHoverText(const QUrl& target);

} // namespace ostrel
