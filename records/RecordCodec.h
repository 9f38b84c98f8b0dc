#pragma once
// In-memory encoding and decoding of record values; see RecordFile.h for the
// byte layout. Byte order is little-endian throughout.

#include "records/Cp932.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <concepts>
#include <cstddef>
#include <limits>
#include <type_traits>

namespace records {

// R is T or const T: lets one `fields` function serve encoding (const) and decoding.
template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// Largest byte count a text can have on disk.
inline constexpr qsizetype kMaxTextBytes = std::numeric_limits<quint16>::max();

template <class T>
struct IsFixedArray : std::false_type {};
template <class T, std::size_t N>
struct IsFixedArray<std::array<T, N>> : std::true_type {};

// A record: any class but a text or a fixed array, described by its `fields`.
template <class T>
concept Record = std::is_class_v<T> && !std::same_as<T, QString> && !IsFixedArray<T>::value;

// Walks fixed arrays (lowest index first) and records (their fields in order)
// down to their numbers and texts, which the derived visitor `Self` takes with
// its own operator() overloads; it brings these in with
// `using FieldWalker<Self>::operator();`.
template <class Self>
class FieldWalker {
public:
    template <class A>
        requires IsFixedArray<std::remove_cvref_t<A>>::value
    void operator()(A&& items)
    {
        for (auto&& item : items)
            self()(item);
    }

    template <class R>
        requires Record<std::remove_cvref_t<R>>
    void operator()(R&& record)
    {
        fields(self(), record);
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

class RecordWriter : public FieldWalker<RecordWriter> {
public:
    using FieldWalker<RecordWriter>::operator();
    void operator()(qint16 v) { writeU16(static_cast<quint16>(v)); }

    // A text longer than the count can state is cut to the longest run of whole
    // characters that fits in kMaxTextBytes bytes, so that the count always agrees
    // with the bytes behind it and the kept part still decodes as it was written;
    // entry refuses such texts before they get here.
    // The text is encoded in place behind its count, which is filled in after.
    void operator()(const QString& text)
    {
        const qsizetype countAt = m_bytes.size();
        writeU16(0);
        qsizetype n = appendCp932(text, m_bytes);
        if (n > kMaxTextBytes) {
            n = cp932PrefixLength(QByteArray::fromRawData(m_bytes.constData() + countAt + 2, n), kMaxTextBytes);
            m_bytes.truncate(countAt + 2 + n);
        }
        m_bytes[countAt] = static_cast<char>(n & 0xFF);
        m_bytes[countAt + 1] = static_cast<char>(n >> 8);
    }

    const QByteArray& bytes() const { return m_bytes; }

private:
    void writeU16(quint16 u)
    {
        m_bytes.append(static_cast<char>(u & 0xFF));
        m_bytes.append(static_cast<char>(u >> 8));
    }

    QByteArray m_bytes;
};

// Reads values in order from a byte buffer. Once the buffer runs out, every
// further value is left untouched (the caller handed it in cleared).
class RecordReader : public FieldWalker<RecordReader> {
public:
    using FieldWalker<RecordReader>::operator();
    explicit RecordReader(const QByteArray& bytes) : m_bytes(bytes) {}

    void operator()(qint16& v)
    {
        if (remaining() < 2) {
            m_pos = m_bytes.size();
            return;
        }
        v = static_cast<qint16>(readU16());
    }

    // A text whose count runs past the end of the buffer is not filled.
    void operator()(QString& text)
    {
        if (remaining() < 2) {
            m_pos = m_bytes.size();
            return;
        }
        const qsizetype n = readU16();
        if (remaining() < n) {
            m_pos = m_bytes.size();
            return;
        }
        text = fromCp932(QByteArray::fromRawData(m_bytes.constData() + m_pos, n));
        m_pos += n;
    }

private:
    qsizetype remaining() const { return m_bytes.size() - m_pos; }
    quint16 readU16()
    {
        const auto lo = static_cast<quint8>(m_bytes[m_pos]);
        const auto hi = static_cast<quint8>(m_bytes[m_pos + 1]);
        m_pos += 2;
        return static_cast<quint16>(lo | (hi << 8));
    }

    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

// Adds up the largest number of bytes a value can take on disk: every text at
// its longest.
class RecordSizeBound : public FieldWalker<RecordSizeBound> {
public:
    using FieldWalker<RecordSizeBound>::operator();
    void operator()(const qint16&) { m_bytes += 2; }
    void operator()(const QString&) { m_bytes += 2 + kMaxTextBytes; }

    qsizetype bytes() const { return m_bytes; }

private:
    qsizetype m_bytes = 0;
};

// The most bytes of a file that decoding a T can use; the rest is never read.
template <class T>
qsizetype maxEncodedSize()
{
    RecordSizeBound bound;
    bound(T{});
    return bound.bytes();
}

template <class T>
QByteArray encode(const T& value)
{
    RecordWriter writer;
    writer(value);
    return writer.bytes();
}

// Fills `value` from `bytes` as far as they reach; see RecordReader.
template <class T>
void decode(const QByteArray& bytes, T& value)
{
    RecordReader reader(bytes);
    reader(value);
}

} // namespace records
