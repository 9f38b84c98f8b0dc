#pragma once
// Conversion between in-memory Unicode text and code page 932 (Windows'
// Shift-JIS), through the platform's iconv "CP932" table. The single bytes 0x80,
// 0xA0, 0xFD, 0xFE and 0xFF, which that table refuses, are U+0080 and U+F8F0 to
// U+F8F3 as in Windows' table, both ways, so stored texts holding them are
// written back as they were read.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace records {

// Encodes `text`; every character the code page cannot hold becomes "?".
QByteArray toCp932(const QString& text);

// Encodes `text` as toCp932 does, straight onto the end of `out`, and returns
// the number of bytes appended: a record's texts go into its buffer without a
// buffer of their own each.
qsizetype appendCp932(const QString& text, QByteArray& out);

// Decodes `bytes`; a byte sequence that is not code page 932 becomes U+FFFD.
QString fromCp932(const QByteArray& bytes);

// The characters of `text` the code page cannot hold, those toCp932 writes as
// "?": each once, in the order they first appear. A surrogate pair is one
// character, and so is a lone surrogate.
QStringList charactersOutsideCp932(const QString& text);

// The message refusing `text` as typed into the field the user knows as `field`
// ("見出し", "サイト名"), when it holds characters the code page cannot hold: it
// names the first few of them, each once, and asks for others. Empty when the
// code page holds all of `text`.
QString outsideCp932Message(const QString& field, const QString& text);

// Byte length of `text` once encoded.
qsizetype cp932Length(const QString& text);

// Length of the longest prefix of `bytes`, at most `maxBytes` long, that ends
// between two characters: a double-byte character is never split. `bytes` is
// code page 932 as toCp932 makes it.
qsizetype cp932PrefixLength(const QByteArray& bytes, qsizetype maxBytes);

} // namespace records
