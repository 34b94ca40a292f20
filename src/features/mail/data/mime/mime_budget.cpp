#include "features/mail/data/mime/mime_budget.h"

#include "features/mail/data/mime/gmime_ref.h"
#include "features/mail/data/mime/gmime_runtime.h"
#include "features/mail/domain/unreadable_message.h"

#include <gmime/gmime.h>

#include <QByteArray>
#include <QSet>

#include <optional>
#include <vector>

namespace ostrel {

namespace {

QByteArrayView withoutTrailingSpace(QByteArrayView text)
{
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.chop(1);
    }
    return text;
}

bool isContinuation(QByteArrayView line)
{
    return !line.isEmpty() && (line.front() == ' ' || line.front() == '\t');
}

// The value of a "Content-Type:" header line (white space before the colon
// allowed), or nothing when the line is another one.
std::optional<QByteArrayView> contentTypeValue(QByteArrayView line)
{
    static constexpr QByteArrayView name("content-type");
    if (line.size() <= name.size() || line.first(name.size()).compare(name, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    auto rest = line.sliced(name.size());
    while (!rest.isEmpty() && (rest.front() == ' ' || rest.front() == '\t')) {
        rest = rest.sliced(1);
    }
    if (rest.isEmpty() || rest.front() != ':') {
        return std::nullopt;
    }
    return rest.sliced(1);
}

struct DeclaredType {
    bool multipart = false;
    bool digest = false;
    bool message = false;
    QByteArray boundary;
};

DeclaredType declaredType(const QByteArray& value)
{
    GObjectRef<GMimeContentType> type(g_mime_content_type_parse(nullptr, value.constData()));
    DeclaredType declared;
    if (!type) {
        return declared;
    }
    const QByteArray media = QByteArray(g_mime_content_type_get_media_type(type.get())).toLower();
    const QByteArray subtype = QByteArray(g_mime_content_type_get_media_subtype(type.get())).toLower();
    declared.multipart = media == "multipart";
    declared.digest = declared.multipart && subtype == "digest";
    declared.message = media == "message" && (subtype == "rfc822" || subtype == "news" || subtype == "global");
    declared.boundary = withoutTrailingSpace(g_mime_content_type_get_parameter(type.get(), "boundary")).toByteArray();
    return declared;
}

// Reads the raw lines once, following the structure the way GMime does: a
// header block ends at the first empty line, a multipart with a boundary
// opens a level, an attached message opens one and starts a header block,
// and a delimiter line of an open boundary ends every level inside it.
//
// Parts are counted as the delimiter lines of every boundary declared so
// far, whether GMime would take the line as one or not, so no reading of the
// structure that differs from GMime's can hide parts from the count. Depth
// follows the structure; GMime stops on its own far deeper (1024).
class MimeShapeScan {
public:
    void line(QByteArrayView line)
    {
        if (m_pendingType) {
            if (isContinuation(line)) {
                m_pendingType->append(line.toByteArray());
                return;
            }
            finishContentType();
        }
        if (line.startsWith("--") && delimiter(withoutTrailingSpace(line.sliced(2)))) {
            return;
        }
        const auto value = contentTypeValue(line);
        if (value) {
            m_pendingType = value->toByteArray();
            m_typeOfHeaderBlock = m_inHeaders;
            return;
        }
        if (m_inHeaders && withoutTrailingSpace(line).isEmpty()) {
            endHeaders();
        }
    }

    void end()
    {
        if (m_pendingType) {
            finishContentType();
        }
    }

private:
    struct Level {
        QByteArray boundary; // empty for an attached message
        bool digest = false;
    };

    // Whether `rest` (a line after its "--") delimits a part of a declared boundary.
    bool delimiter(QByteArrayView rest)
    {
        const bool closing = rest.endsWith("--") && m_boundaries.contains(rest.chopped(2).toByteArray());
        if (!closing && !m_boundaries.contains(rest.toByteArray())) {
            return false;
        }
        MimeBudget::checkPartCount(++m_parts);
        for (auto level = m_levels.size(); level-- > 0;) {
            const auto& boundary = m_levels[level].boundary;
            if (boundary.isEmpty()) {
                continue;
            }
            if (rest == boundary + "--") {
                m_levels.resize(level);
                m_inHeaders = false;
                return true;
            }
            if (rest == boundary) {
                m_levels.resize(level + 1);
                startHeaders(m_levels[level].digest);
                return true;
            }
        }
        return true;
    }

    void finishContentType()
    {
        auto declared = declaredType(*m_pendingType);
        m_pendingType.reset();
        if (!declared.boundary.isEmpty()) {
            m_boundaries.insert(declared.boundary);
        }
        if (m_typeOfHeaderBlock && m_inHeaders) {
            m_blockType = std::move(declared);
        }
    }

    void startHeaders(bool insideDigest)
    {
        m_inHeaders = true;
        // Parts of a digest are messages unless they say otherwise (RFC 2046 section 5.1.5).
        m_blockType = DeclaredType{.message = insideDigest};
    }

    void endHeaders()
    {
        m_inHeaders = false;
        if (m_blockType.multipart && !m_blockType.boundary.isEmpty()) {
            open(Level{.boundary = m_blockType.boundary, .digest = m_blockType.digest});
        } else if (m_blockType.message) {
            open(Level{});
            startHeaders(false);
        }
    }

    void open(Level level)
    {
        m_levels.push_back(std::move(level));
        if (int(m_levels.size()) > MimeBudget::kMaxDepth) {
            throw UnreadableMessage(
                QStringLiteral("This message was not read: its parts are nested more than %1 levels deep.")
                    .arg(MimeBudget::kMaxDepth));
        }
    }

    QSet<QByteArray> m_boundaries;
    std::vector<Level> m_levels;
    bool m_inHeaders = true;
    DeclaredType m_blockType;
    std::optional<QByteArray> m_pendingType;
    bool m_typeOfHeaderBlock = false;
    qint64 m_parts = 0;
};

} // namespace

void MimeBudget::checkSize(qint64 bytes)
{
    if (bytes > kMaxBytes) {
        throw UnreadableMessage(QStringLiteral("This message was not read: it is larger than %1 MB.")
                                    .arg(kMaxBytes / (qsizetype(1024) * 1024)));
    }
}

void MimeBudget::checkPartCount(qint64 parts)
{
    if (parts > kMaxParts) {
        throw UnreadableMessage(
            QStringLiteral("This message was not read: it has more than %1 parts.").arg(MimeBudget::kMaxParts));
    }
}

void MimeBudget::check(QByteArrayView raw)
{
    checkSize(raw.size());
    ensureGMimeInitialised();
    MimeShapeScan scan;
    qsizetype start = 0;
    while (start < raw.size()) {
        auto end = raw.indexOf('\n', start);
        if (end < 0) {
            end = raw.size();
        }
        scan.line(raw.sliced(start, end - start));
        start = end + 1;
    }
    scan.end();
}

} // namespace ostrel
