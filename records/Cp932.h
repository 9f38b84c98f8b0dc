#pragma once
// Conversion between in-memory Unicode text and code page 932 (Windows'
// Shift-JIS), through the platform's iconv "CP932" table.

#include <QByteArray>
#include <QString>

namespace records {

// Encodes `text`; every character the code page cannot hold becomes "?".
QByteArray toCp932(const QString& text);

// Decodes `bytes`; a byte sequence that is not code page 932 becomes U+FFFD.
QString fromCp932(const QByteArray& bytes);

// Byte length of `text` once encoded, without building the bytes twice.
qsizetype cp932Length(const QString& text);

} // namespace records
