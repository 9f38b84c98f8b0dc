// Arbitrary bytes as an iCalendar file to import: nothing may crash, hang, or
// be written before the file is accepted, and what is applied is what was told.

#include "fuzz/ImportProperties.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString failure = importproperties::failure(bytes);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "property broken: %s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
