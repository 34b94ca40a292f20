#include "features/mail/data/imap/imap_client.h"

#include "core/errors/mail_server_exception.h"
#include "features/mail/data/imap/libetpan_error_text.h"
#include "features/mail/data/imap/mail_failure_advice.h"
#include "features/mail/data/imap/tls_mail_stream.h"

#include <libetpan/libetpan.h>

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace ostrel {

namespace {

template <typename T, void (*Free)(T*)>
struct LibetpanDeleter {
    void operator()(T* value) const
    {
        if (value != nullptr) {
            Free(value);
        }
    }
};

using SetPtr = std::unique_ptr<mailimap_set, LibetpanDeleter<mailimap_set, mailimap_set_free>>;
using FetchTypePtr = std::unique_ptr<mailimap_fetch_type, LibetpanDeleter<mailimap_fetch_type, mailimap_fetch_type_free>>;
using FetchListPtr = std::unique_ptr<clist, LibetpanDeleter<clist, mailimap_fetch_list_free>>;
using ListResultPtr = std::unique_ptr<clist, LibetpanDeleter<clist, mailimap_list_result_free>>;
using SearchResultPtr = std::unique_ptr<clist, LibetpanDeleter<clist, mailimap_search_result_free>>;
using StoreAttPtr
    = std::unique_ptr<mailimap_store_att_flags, LibetpanDeleter<mailimap_store_att_flags, mailimap_store_att_flags_free>>;
using SearchKeyPtr
    = std::unique_ptr<mailimap_search_key, LibetpanDeleter<mailimap_search_key, mailimap_search_key_free>>;

SetPtr singleUid(quint32 uid)
{
    return SetPtr(mailimap_set_new_single(uid));
}

template <typename T>
T* contentOf(clistiter* iterator)
{
    return static_cast<T*>(clist_content(iterator));
}

mailimap_msg_att_static* staticItem(mailimap_msg_att_item* item, int type)
{
    if (item->att_type != MAILIMAP_MSG_ATT_ITEM_STATIC || item->att_data.att_static->att_type != type) {
        return nullptr;
    }
    return item->att_data.att_static;
}

template <typename Visit>
void forEachStaticItem(clist* messages, int type, Visit visit)
{
    for (auto* message = clist_begin(messages); message != nullptr; message = clist_next(message)) {
        auto* attributes = contentOf<mailimap_msg_att>(message)->att_list;
        for (auto* item = clist_begin(attributes); item != nullptr; item = clist_next(item)) {
            if (auto* found = staticItem(contentOf<mailimap_msg_att_item>(item), type)) {
                visit(found);
            }
        }
    }
}

// UID FETCH of one attribute: libetpan's result and the FETCH responses.
std::pair<int, FetchListPtr> uidFetch(mailimap* imap, mailimap_set* set, mailimap_fetch_att* attribute)
{
    FetchTypePtr type(mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), attribute);
    clist* raw = nullptr;
    const int result = mailimap_uid_fetch(imap, set, type.get(), &raw);
    return std::pair(result, FetchListPtr(raw));
}

// An attribute of one FETCH response.
mailimap_msg_att_static* staticItemOf(mailimap_msg_att* message, int type)
{
    for (auto* item = clist_begin(message->att_list); item != nullptr; item = clist_next(item)) {
        if (auto* found = staticItem(contentOf<mailimap_msg_att_item>(item), type)) {
            return found;
        }
    }
    return nullptr;
}

mailimap_flag* newFlag(ImapFlag flag)
{
    switch (flag) {
    case ImapFlag::seen:
        return mailimap_flag_new_seen();
    case ImapFlag::flagged:
        return mailimap_flag_new_flagged();
    case ImapFlag::deleted:
        return mailimap_flag_new_deleted();
    }
    return nullptr;
}

QList<QByteArray> attributesOf(const mailimap_mailbox_list* mailbox)
{
    QList<QByteArray> attributes;
    if (mailbox->mb_flag == nullptr) {
        return attributes;
    }
    if (mailbox->mb_flag->mbf_type == MAILIMAP_MBX_LIST_FLAGS_SFLAG) {
        static const QHash<int, QByteArray> selectability{{MAILIMAP_MBX_LIST_SFLAG_MARKED, "marked"},
                                                           {MAILIMAP_MBX_LIST_SFLAG_NOSELECT, "noselect"},
                                                           {MAILIMAP_MBX_LIST_SFLAG_UNMARKED, "unmarked"}};
        attributes.append(selectability.value(mailbox->mb_flag->mbf_sflag));
    }
    for (auto* item = clist_begin(mailbox->mb_flag->mbf_oflags); item != nullptr; item = clist_next(item)) {
        const auto* flag = contentOf<mailimap_mbx_list_oflag>(item);
        // Special-use attributes (RFC 6154) arrive as extension flags without the backslash.
        if (flag->of_type == MAILIMAP_MBX_LIST_OFLAG_FLAG_EXT && flag->of_flag_ext != nullptr) {
            attributes.append(QByteArray(flag->of_flag_ext).toLower());
        } else if (flag->of_type == MAILIMAP_MBX_LIST_OFLAG_NOINFERIORS) {
            attributes.append("noinferiors");
        }
    }
    return attributes;
}

// LOGIN sends both as IMAP quoted strings; a line break would end the command.
bool fitsQuotedString(const QString& text)
{
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

} // namespace

ImapClient::ImapClient(ImapConfig config, MailConnectionSettings settings)
    : m_config(std::move(config))
    , m_settings(std::move(settings))
    , m_imap(mailimap_new(0, nullptr))
{
    if (m_imap == nullptr) {
        throw MailServerException(QStringLiteral("Could not start an IMAP session (out of memory)."));
    }
    mailimap_set_timeout(m_imap, time_t(m_settings.timeout.count()));
}

ImapClient::~ImapClient()
{
    dropConnection();
    mailimap_free(m_imap);
}

void ImapClient::dropConnection()
{
    // mailimap_free would send LOGOUT to whatever is connected.
    if (m_imap->imap_stream != nullptr) {
        mailstream_close(m_imap->imap_stream);
        m_imap->imap_stream = nullptr;
    }
    m_loggedIn = false;
}

void ImapClient::fail(int code, const QString& step) const
{
    // A server that keeps sending will do so again: not worth retrying.
    if (!isImapCommandRefusal(code) && m_readBudget && m_readBudget->exceeded()) {
        throw MailServerException(
            oversizedAnswerText(QStringLiteral("IMAP"), m_config.imapHost, step, m_readBudget->limit()));
    }
    if (!isImapCommandRefusal(code) && m_deadline && m_deadline->passed()) {
        throw MailServerException(lateAnswerText(QStringLiteral("IMAP"), m_config.imapHost, step, m_deadline->limit()),
                                  imapFailureAdvice(MAILIMAP_ERROR_STREAM));
    }
    auto text = QStringLiteral("IMAP %1 failed on %2 (%3)").arg(step, m_config.imapHost, imapErrorText(code));
    const char* response = m_imap->imap_response;
    if (isImapCommandRefusal(code) && response != nullptr && *response != '\0') {
        text += QStringLiteral(": ") + QString::fromUtf8(response).trimmed();
    }
    throw MailServerException(text.endsWith(u'.') ? text : text + u'.', imapFailureAdvice(code));
}

void ImapClient::ensureLoggedIn()
{
    if (m_loggedIn) {
        return;
    }
    if (!fitsQuotedString(m_config.username) || !fitsQuotedString(m_config.password)) {
        throw MailServerException(QStringLiteral("The IMAP user name or password contains a line break."));
    }
    if (m_imap->imap_stream == nullptr) {
        m_deadline = std::make_shared<const OperationDeadline>(m_settings.imapOperationLimit);
        m_readBudget = std::make_shared<ReadBudget>(m_settings.imapReadLimit);
        auto* stream = openVerifiedTlsStream(m_config.imapHost, m_config.imapPort, m_settings, QStringLiteral("IMAP"),
                                             m_deadline, m_readBudget);
        const int greeting = mailimap_connect(m_imap, stream);
        if (greeting == MAILIMAP_NO_ERROR_AUTHENTICATED) {
            m_loggedIn = true;
            return;
        }
        if (greeting != MAILIMAP_NO_ERROR_NON_AUTHENTICATED) {
            fail(greeting, QStringLiteral("greeting"));
        }
    }
    const int result
        = mailimap_login(m_imap, m_config.username.toUtf8().constData(), m_config.password.toUtf8().constData());
    if (result != MAILIMAP_NO_ERROR) {
        fail(result, QStringLiteral("LOGIN"));
    }
    m_loggedIn = true;
}

ImapInboxStatus ImapClient::select(const QByteArray& mailbox)
{
    ensureLoggedIn();
    const int result = mailimap_select(m_imap, mailbox.constData());
    if (result != MAILIMAP_NO_ERROR) {
        fail(result, QStringLiteral("SELECT %1").arg(QString::fromUtf8(mailbox)));
    }
    ImapInboxStatus status;
    if (const auto* selection = m_imap->imap_selection_info) {
        status.uidValidity = selection->sel_uidvalidity;
        status.uidNext = selection->sel_uidnext;
        // RFC 2060 servers leave UIDNEXT out (libetpan reads it as 0): new
        // mail then starts after the last message's UID. Taking 1 instead
        // would make every later range empty and the mailbox never sync.
        if (status.uidNext == 0) {
            status.uidNext = selection->sel_exists == 0 ? 1 : lastUid() + 1;
        }
    }
    return status;
}

quint32 ImapClient::lastUid()
{
    // Sequence number 0 is libetpan's "*": FETCH * (UID).
    auto set = singleUid(0);
    FetchTypePtr type(mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_uid());
    clist* raw = nullptr;
    const int result = mailimap_fetch(m_imap, set.get(), type.get(), &raw);
    FetchListPtr messages(raw);
    if (result != MAILIMAP_NO_ERROR) {
        fail(result, QStringLiteral("FETCH * (UID)"));
    }
    quint32 last = 0;
    forEachStaticItem(messages.get(), MAILIMAP_MSG_ATT_UID,
                      [&](mailimap_msg_att_static* item) { last = std::max(last, item->att_data.att_uid); });
    return last;
}

std::vector<quint32> ImapClient::fetchUids(quint32 first, quint32 last)
{
    ensureLoggedIn();
    SetPtr set(mailimap_set_new_interval(first, last));
    auto [result, messages] = uidFetch(m_imap, set.get(), mailimap_fetch_att_new_uid());
    if (result != MAILIMAP_NO_ERROR) {
        fail(result, QStringLiteral("UID FETCH %1:%2 (UID)").arg(first).arg(last));
    }
    std::vector<quint32> uids;
    forEachStaticItem(messages.get(), MAILIMAP_MSG_ATT_UID,
                      [&](mailimap_msg_att_static* item) { uids.push_back(item->att_data.att_uid); });
    return uids;
}

bool ImapClient::readLimitReached() const
{
    return m_readBudget && m_readBudget->exceeded();
}

std::optional<qint64> ImapClient::messageSize(quint32 uid)
{
    ensureLoggedIn();
    auto set = singleUid(uid);
    auto [result, messages] = uidFetch(m_imap, set.get(), mailimap_fetch_att_new_rfc822_size());
    if (result != MAILIMAP_NO_ERROR) {
        fail(result, QStringLiteral("UID FETCH %1 (RFC822.SIZE)").arg(uid));
    }
    // Unsolicited FETCH responses for other messages may come along.
    for (auto* message = clist_begin(messages.get()); message != nullptr; message = clist_next(message)) {
        auto* attributes = contentOf<mailimap_msg_att>(message);
        const auto* uidItem = staticItemOf(attributes, MAILIMAP_MSG_ATT_UID);
        const auto* sizeItem = staticItemOf(attributes, MAILIMAP_MSG_ATT_RFC822_SIZE);
        if (uidItem != nullptr && uidItem->att_data.att_uid == uid && sizeItem != nullptr) {
            return qint64(sizeItem->att_data.att_rfc822_size);
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> ImapClient::fetchWholeMessage(quint32 uid)
{
    ensureLoggedIn();
    auto set = singleUid(uid);
    auto [result, messages]
        = uidFetch(m_imap, set.get(), mailimap_fetch_att_new_body_peek_section(mailimap_section_new(nullptr)));
    if (result != MAILIMAP_NO_ERROR) {
        fail(result, QStringLiteral("UID FETCH %1 BODY.PEEK[]").arg(uid));
    }
    std::optional<QByteArray> body;
    forEachStaticItem(messages.get(), MAILIMAP_MSG_ATT_BODY_SECTION, [&](mailimap_msg_att_static* item) {
        const auto* section = item->att_data.att_body_section;
        if (!body && section->sec_body_part != nullptr) {
            body = QByteArray(section->sec_body_part, qsizetype(section->sec_length));
        }
    });
    return body;
}

void ImapClient::storeFlag(quint32 uid, ImapFlag flag, bool add)
{
    ensureLoggedIn();
    auto set = singleUid(uid);
    auto* flags = mailimap_flag_list_new_empty();
    mailimap_flag_list_add(flags, newFlag(flag));
    StoreAttPtr store(add ? mailimap_store_att_flags_new_add_flags(flags)
                          : mailimap_store_att_flags_new_remove_flags(flags));
    const int result = mailimap_uid_store(m_imap, set.get(), store.get());
    if (result != MAILIMAP_NO_ERROR) {
        fail(result, QStringLiteral("UID STORE %1").arg(uid));
    }
}

std::vector<ListedMailbox> ImapClient::list(const QByteArray& pattern)
{
    ensureLoggedIn();
    clist* raw = nullptr;
    const int result = mailimap_list(m_imap, "", pattern.constData(), &raw);
    ListResultPtr listed(raw);
    if (result != MAILIMAP_NO_ERROR) {
        fail(result, QStringLiteral("LIST \"\" \"%1\"").arg(QString::fromUtf8(pattern)));
    }
    std::vector<ListedMailbox> mailboxes;
    for (auto* item = clist_begin(listed.get()); item != nullptr; item = clist_next(item)) {
        const auto* mailbox = contentOf<mailimap_mailbox_list>(item);
        if (mailbox->mb_name != nullptr) {
            mailboxes.push_back(ListedMailbox{QByteArray(mailbox->mb_name), attributesOf(mailbox)});
        }
    }
    return mailboxes;
}

void ImapClient::moveMessages(const std::vector<quint32>& uids, const QByteArray& mailbox)
{
    ensureLoggedIn();
    SetPtr set(mailimap_set_new_empty());
    for (const auto uid : uids) {
        mailimap_set_add_single(set.get(), uid);
    }
    const int result = mailimap_uid_move(m_imap, set.get(), mailbox.constData());
    if (result != MAILIMAP_NO_ERROR) {
        fail(result, QStringLiteral("UID MOVE to %1").arg(QString::fromUtf8(mailbox)));
    }
}

void ImapClient::expunge(quint32 uid)
{
    ensureLoggedIn();
    if (m_imap->imap_connection_info == nullptr || m_imap->imap_connection_info->imap_capability == nullptr) {
        // Servers that did not announce their capabilities with the login answer are asked.
        mailimap_capability_data* capabilities = nullptr;
        if (mailimap_capability(m_imap, &capabilities) == MAILIMAP_NO_ERROR) {
            mailimap_capability_data_free(capabilities);
        }
    }
    if (mailimap_has_uidplus(m_imap)) {
        auto set = singleUid(uid);
        const int result = mailimap_uid_expunge(m_imap, set.get());
        if (result != MAILIMAP_NO_ERROR) {
            fail(result, QStringLiteral("UID EXPUNGE %1").arg(uid));
        }
        return;
    }
    const int result = mailimap_expunge(m_imap);
    if (result != MAILIMAP_NO_ERROR) {
        fail(result, QStringLiteral("EXPUNGE"));
    }
}

std::vector<quint32> ImapClient::searchMessageId(const QString& messageId)
{
    ensureLoggedIn();
    // libetpan sends the value as a quoted string with \ and " escaped; a line
    // break cannot be carried and would end the command.
    if (!fitsQuotedString(messageId)) {
        throw MailServerException(QStringLiteral("The Message-ID to search for contains a line break."));
    }
    SearchKeyPtr key(mailimap_search_key_new_header(strdup("Message-ID"), strdup(messageId.toUtf8().constData())));
    clist* raw = nullptr;
    const int result = mailimap_uid_search(m_imap, nullptr, key.get(), &raw);
    SearchResultPtr found(raw);
    if (result != MAILIMAP_NO_ERROR) {
        fail(result, QStringLiteral("UID SEARCH"));
    }
    std::vector<quint32> uids;
    for (auto* item = clist_begin(found.get()); item != nullptr; item = clist_next(item)) {
        uids.push_back(*contentOf<uint32_t>(item));
    }
    return uids;
}

void ImapClient::logout()
{
    if (m_loggedIn && m_imap->imap_stream != nullptr) {
        // Closes the stream whatever the answer; a failed LOGOUT changes nothing for us.
        mailimap_logout(m_imap);
    }
    dropConnection();
}

} // namespace ostrel
