// Whatever arbitrary bytes decode to, as any kind of stored file, writes and reads
// back as the same value; a broken property aborts with what broke.

#include "fuzz/StoredFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (storedfiles::Kind kind : storedfiles::kAllKinds) {
        const QString failure = storedfiles::roundTripFailure(kind, bytes);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s file: %s\n", storedfiles::kindName(kind), qPrintable(failure));
            std::abort();
        }
    }
    return 0;
}
