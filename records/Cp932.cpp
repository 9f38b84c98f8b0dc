#include "records/Cp932.h"

#include <iconv.h>

#include <algorithm>
#include <stdexcept>

namespace records {
namespace {

// One converter per direction and thread, opened once: opening iconv costs far
// more than converting a heading. Both encodings are stateless, so a conversion
// that ends leaves the converter as it began; one that stops at a bad sequence
// is reset before going on. Every conversion thus starts from the initial state
// without a reset of its own.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv has no CP932 table");
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in place from `in` to `out`, returning false on a sequence it cannot
    // convert; both cursors then stand at the start of that sequence.
    bool convert(char*& in, size_t& inLeft, char*& out, size_t& outLeft)
    {
        return iconv(m_cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
    }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

Converter& encoder()
{
    thread_local Converter c("CP932", "UTF-16LE");
    return c;
}

Converter& decoder()
{
    thread_local Converter c("UTF-16LE", "CP932");
    return c;
}

bool isAscii(const QString& text)
{
    for (QChar ch : text)
        if (ch.unicode() >= 0x80)
            return false;
    return true;
}

bool isAscii(const QByteArray& bytes)
{
    for (char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80)
            return false;
    return true;
}

// The first byte of a double-byte character; every other byte stands alone.
bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace

QByteArray toCp932(const QString& text)
{
    QByteArray out;
    appendCp932(text, out);
    return out;
}

// Code page 932 agrees with ASCII on 0x00-0x7F (0x5C is the backslash), which
// covers most texts the program stores; those skip iconv.
qsizetype appendCp932(const QString& text, QByteArray& out)
{
    const qsizetype start = out.size();
    if (isAscii(text)) {
        out.resize(start + text.size());
        char* o = out.data() + start;
        for (QChar ch : text)
            *o++ = static_cast<char>(ch.unicode());
        return text.size();
    }

    Converter& cd = encoder();
    out.resize(start + text.size() * 2); // at most two bytes per UTF-16 unit
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.utf16()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    char* o = out.data() + start;
    size_t outLeft = static_cast<size_t>(text.size()) * 2;
    while (inLeft > 0) {
        if (cd.convert(in, inLeft, o, outLeft))
            break;
        // Not representable (EILSEQ) or a lone surrogate at the end (EINVAL): one
        // character becomes "?". A surrogate pair is one character.
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
        size_t skip = 2;
        if (QChar::isHighSurrogate(unit) && inLeft >= 4) {
            const auto next = static_cast<char16_t>(static_cast<unsigned char>(in[2]) | (static_cast<unsigned char>(in[3]) << 8));
            if (QChar::isLowSurrogate(next))
                skip = 4;
        }
        in += skip;
        inLeft -= skip;
        *o++ = '?';
        --outLeft;
        cd.reset();
    }
    out.truncate(o - out.data());
    return out.size() - start;
}

QString fromCp932(const QByteArray& bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);

    Converter& cd = decoder();
    QString out(bytes.size(), Qt::Uninitialized); // at most one UTF-16 unit per byte
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* o = reinterpret_cast<char*>(out.data());
    size_t outLeft = static_cast<size_t>(out.size()) * 2;
    while (inLeft > 0) {
        if (cd.convert(in, inLeft, o, outLeft))
            break;
        // An invalid byte, or a lead byte with nothing after it: one replacement
        // character, and decoding goes on with the next byte.
        ++in;
        --inLeft;
        const char16_t replacement = QChar::ReplacementCharacter;
        *o++ = static_cast<char>(replacement & 0xFF);
        *o++ = static_cast<char>(replacement >> 8);
        outLeft -= 2;
        cd.reset();
    }
    out.truncate((o - reinterpret_cast<char*>(out.data())) / 2);
    return out;
}

qsizetype cp932Length(const QString& text)
{
    return toCp932(text).size();
}

qsizetype cp932PrefixLength(const QByteArray& bytes, qsizetype maxBytes)
{
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype next = pos + (isLeadByte(static_cast<unsigned char>(bytes[pos])) ? 2 : 1);
        if (next > maxBytes)
            break;
        pos = next;
    }
    return std::min(pos, bytes.size());
}

} // namespace records
