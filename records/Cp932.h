#pragma once
// Conversion between in-memory Unicode text and code page 932 (Windows'
// Shift-JIS), through the platform's iconv "CP932" table.

#include <QByteArray>
#include <QString>

namespace records {

// Encodes `text`; every character the code page cannot hold becomes "?".
QByteArray toCp932(const QString& text);

// Encodes `text` as toCp932 does, straight onto the end of `out`, and returns
// the number of bytes appended: a record's texts go into its buffer without a
// buffer of their own each.
qsizetype appendCp932(const QString& text, QByteArray& out);

// Decodes `bytes`; a byte sequence that is not code page 932 becomes U+FFFD.
QString fromCp932(const QByteArray& bytes);

// Byte length of `text` once encoded.
qsizetype cp932Length(const QString& text);

// Length of the longest prefix of `bytes`, at most `maxBytes` long, that ends
// between two characters: a double-byte character is never split. `bytes` is
// code page 932 as toCp932 makes it.
qsizetype cp932PrefixLength(const QByteArray& bytes, qsizetype maxBytes);

} // namespace records
