// Arbitrary bytes read as every kind of stored file: nothing may crash, read out
// of bounds, overflow or hang.

#include "fuzz/StoredFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (storedfiles::Kind kind : storedfiles::kAllKinds)
        storedfiles::decodeAs(kind, bytes);
    return 0;
}
