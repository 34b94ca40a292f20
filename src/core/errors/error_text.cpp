#include "core/errors/error_text.h"

#include "core/errors/ostrel_exception.h"

namespace ostrel {

QString errorText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const OstrelException& error) {
        return error.text();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace ostrel
