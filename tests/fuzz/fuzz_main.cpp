// libFuzzer's entry for the target this executable is built for
// (OSTREL_FUZZ_TARGET, a name from targets.txt).

#include "fuzz_entries.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto entry = [] {
        auto found = ostrel::fuzz::fuzzEntry(QStringLiteral(OSTREL_FUZZ_TARGET));
        if (!found) {
            std::abort();
        }
        return found;
    }();
    entry(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
