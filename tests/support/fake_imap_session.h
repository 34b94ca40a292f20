#pragma once

#include "core/errors/mail_server_exception.h"
#include "features/mail/data/imap/imap_session_factory.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace ostrel::testing {

// What the scripted sessions saw: one line per call, across every session
// the factory handed out, plus how many sessions were made and closed.
struct ImapScript {
    ImapInboxStatus inbox{.uidValidity = 7, .uidNext = 30};
    QList<quint32> existingUids;
    // The operation with this name fails with kFailure.
    QString failing;
    QStringList calls;
    int sessionsMade = 0;
    int sessionsClosed = 0;
};

inline const QString kFailure = QStringLiteral("IMAP UID STORE failed on imap.example.test (UID STORE refused).");

class FakeImapSession final : public ImapSession {
public:
    explicit FakeImapSession(std::shared_ptr<ImapScript> script)
        : m_script(std::move(script))
    {
    }

    QCoro::Task<ImapInboxStatus> selectInbox() override
    {
        record(u"selectInbox"_qs);
        co_return m_script->inbox;
    }

    QCoro::Task<QList<quint32>> uidsInRange(quint32 first, quint32 next) override
    {
        record(QStringLiteral("uidsInRange %1 %2").arg(first).arg(next));
        QList<quint32> found;
        for (const auto uid : m_script->existingUids) {
            if (uid >= first && uid < next) {
                found.append(uid);
            }
        }
        co_return found;
    }

    QCoro::Task<MailMessage> fetchMessage(quint32 uid) override
    {
        record(QStringLiteral("fetchMessage %1").arg(uid));
        co_return MailMessage{.remoteId = QString::number(uid), .fromAddress = u"ann@example.test"_qs};
    }

    QCoro::Task<QByteArray> downloadAttachment(quint32 uid, QString partId) override
    {
        record(QStringLiteral("downloadAttachment %1 %2").arg(uid).arg(partId));
        co_return QByteArray("content");
    }

    QCoro::Task<void> setSeen(quint32 uid, bool seen) override
    {
        record(QStringLiteral("setSeen %1 %2").arg(uid).arg(seen));
        co_return;
    }

    QCoro::Task<void> setFlagged(quint32 uid, bool flagged) override
    {
        record(QStringLiteral("setFlagged %1 %2").arg(uid).arg(flagged));
        co_return;
    }

    QCoro::Task<void> moveToTrash(quint32 uid) override
    {
        record(QStringLiteral("moveToTrash %1").arg(uid));
        co_return;
    }

    QCoro::Task<void> moveToArchive(quint32 uid) override
    {
        record(QStringLiteral("moveToArchive %1").arg(uid));
        co_return;
    }

    QCoro::Task<void> moveToJunk(quint32 uid) override
    {
        record(QStringLiteral("moveToJunk %1").arg(uid));
        co_return;
    }

    QCoro::Task<void> restoreFromTrash(QString messageId) override
    {
        record(QStringLiteral("restoreFromTrash %1").arg(messageId));
        co_return;
    }

    QCoro::Task<void> restoreFromArchive(QString messageId) override
    {
        record(QStringLiteral("restoreFromArchive %1").arg(messageId));
        co_return;
    }

    QCoro::Task<void> sendMessage(DraftMessage draft, QString fromAddress) override
    {
        record(QStringLiteral("sendMessage %1 to %2").arg(fromAddress, draft.to.join(u',')));
        co_return;
    }

    QCoro::Task<void> close() override
    {
        m_script->calls.append(u"close"_qs);
        ++m_script->sessionsClosed;
        co_return;
    }

private:
    void record(const QString& call)
    {
        m_script->calls.append(call);
        if (!m_script->failing.isEmpty() && call.startsWith(m_script->failing)) {
            throw MailServerException(kFailure);
        }
    }

    std::shared_ptr<ImapScript> m_script;
};

class FakeImapSessionFactory final : public ImapSessionFactory {
public:
    explicit FakeImapSessionFactory(std::shared_ptr<ImapScript> script)
        : m_script(std::move(script))
    {
    }

    QCoro::Task<std::unique_ptr<ImapSession>> createSession(QString accountId) override
    {
        m_script->calls.append(u"createSession "_qs + accountId);
        ++m_script->sessionsMade;
        co_return std::make_unique<FakeImapSession>(m_script);
    }

private:
    std::shared_ptr<ImapScript> m_script;
};

} // namespace ostrel::testing
