#include "core/text/case_folding.h"

namespace ostrel {

QString foldCase(const QString& text)
{
    return text.toLower().toCaseFolded();
}

} // namespace ostrel
