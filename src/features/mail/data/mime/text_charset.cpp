#include "features/mail/data/mime/text_charset.h"

#include "features/mail/data/mime/gmime_ref.h"
#include "features/mail/data/mime/gmime_runtime.h"

#include <gmime/gmime.h>

#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace ostrel {

namespace {

QString guessed8Bit(const QByteArray& bytes)
{
    GCharPtr guessed(g_mime_utils_decode_8bit(nullptr, bytes.constData(), size_t(bytes.size())));
    return guessed ? QString::fromUtf8(guessed.get()) : QString();
}

bool isValidIn(const QByteArray& bytes, const QByteArray& charset)
{
    if (charset == "us-ascii") {
        return std::all_of(
            bytes.cbegin(), bytes.cend(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = utf8(bytes);
    return !utf8.hasError();
}

std::optional<QString> converted(const QByteArray& bytes, const QByteArray& charset)
{
    auto converter = g_mime_iconv_open("UTF-8", charset.constData());
    if (converter == reinterpret_cast<GIConv>(-1)) { // NOLINT(performance-no-int-to-ptr): iconv's failure value
        return std::nullopt;
    }
    GCharPtr text(g_mime_iconv_strndup(converter, bytes.constData(), size_t(bytes.size())));
    g_mime_iconv_close(converter);
    if (!text) {
        return std::nullopt;
    }
    return QString::fromUtf8(text.get());
}

} // namespace

QString decodeText(const QByteArray& bytes, const QByteArray& charset)
{
    ensureGMimeInitialised();
    if (bytes.isEmpty()) {
        return {};
    }
    QByteArray name = charset.trimmed().toLower();
    if (name == "utf8") {
        name = "utf-8";
    }
    if (name == "utf-8" || name == "us-ascii") {
        return isValidIn(bytes, name) ? QString::fromUtf8(bytes) : guessed8Bit(bytes);
    }
    if (!name.isEmpty()) {
        if (auto text = converted(bytes, name)) {
            return *text;
        }
    }
    return guessed8Bit(bytes);
}

QByteArray contentTypeCharset(const QString& contentType)
{
    ensureGMimeInitialised();
    GObjectRef<GMimeContentType> type(g_mime_content_type_parse(nullptr, contentType.toUtf8().constData()));
    if (!type) {
        return {};
    }
    return QByteArray(g_mime_content_type_get_parameter(type.get(), "charset")).trimmed().toLower();
}

} // namespace ostrel
