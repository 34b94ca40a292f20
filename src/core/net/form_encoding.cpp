#include "core/net/form_encoding.h"

namespace ostrel {
namespace {

QByteArray encodeComponent(const QString& text)
{
    // Everything outside the kept set is percent-encoded first, so the spaces
    // that remain as %20 can then become "+".
    return text.toUtf8().toPercentEncoding(QByteArrayLiteral("*"), QByteArrayLiteral("~")).replace("%20", "+");
}

} // namespace

QByteArray encodeForm(const QList<QPair<QString, QString>>& fields)
{
    QByteArray form;
    for (const auto& [name, value] : fields) {
        if (!form.isEmpty()) {
            form += '&';
        }
        form += encodeComponent(name) + '=' + encodeComponent(value);
    }
    return form;
}

} // namespace ostrel
