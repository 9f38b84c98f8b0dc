#include "schedule/NumberText.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Enough for a sign, 15 digits, a point and an exponent of three digits.
constexpr int kWrittenBufferSize = 32;
constexpr int kSignificantDigits = 15;
constexpr char16_t kIdeographicSpace = u'\u3000';

bool isBlank(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case kIdeographicSpace:
        return true;
    default:
        return false;
    }
}

constexpr char16_t kFullWidthZero = u'\uFF10';
constexpr char16_t kFullWidthNine = u'\uFF19';

// The ASCII digit `c` is, whether typed as ASCII or full-width (what an input
// method gives by default); 0 when it is no digit.
char digitOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return static_cast<char>(u);
    if (u >= kFullWidthZero && u <= kFullWidthNine)
        return static_cast<char>(u'0' + (u - kFullWidthZero));
    return 0;
}

// The leading number of `text` as ASCII, without a plus sign: what from_chars
// reads. Empty when the text has no leading number. `magnitude` is the decimal
// exponent of its first non-zero digit (saturating), used to tell an overflow
// from an underflow.
std::string leadingNumber(const QString& text, long long& magnitude)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;

    std::string number;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            number.push_back('-');
        ++i;
    }

    long long integerDigits = 0;  // significant digits before the point
    long long leadingZeros = 0;   // zeros after the point before the first non-zero digit
    bool seenNonZero = false;
    bool seenDigit = false;
    while (i < n && digitOf(text[i])) {
        const char digit = digitOf(text[i]);
        if (digit != '0')
            seenNonZero = true;
        if (seenNonZero)
            ++integerDigits;
        number.push_back(digit);
        seenDigit = true;
        ++i;
    }
    if (i < n && text[i] == u'.') {
        std::string fraction;
        qsizetype j = i + 1;
        while (j < n && digitOf(text[j])) {
            const char digit = digitOf(text[j]);
            if (!seenNonZero) {
                if (digit == '0')
                    ++leadingZeros;
                else
                    seenNonZero = true;
            }
            fraction.push_back(digit);
            ++j;
        }
        if (seenDigit || !fraction.empty()) {
            number.push_back('.');
            number += fraction;
            seenDigit = true;
            i = j;
        }
    }
    if (!seenDigit)
        return {};

    long long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool negative = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            negative = text[j] == u'-';
            ++j;
        }
        if (j < n && digitOf(text[j])) {
            number.push_back('e');
            if (negative)
                number.push_back('-');
            constexpr long long kSaturated = std::numeric_limits<int>::max();
            while (j < n && digitOf(text[j])) {
                const char digit = digitOf(text[j]);
                number.push_back(digit);
                exponent = std::min(kSaturated, exponent * 10 + (digit - '0'));
                ++j;
            }
            if (negative)
                exponent = -exponent;
        }
    }
    magnitude = (integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1)) + exponent;
    return number;
}

} // namespace

QString numberText(const QString& text)
{
    long long magnitude = 0;
    const std::string number = leadingNumber(text, magnitude);
    double value = 0.0;
    if (!number.empty()) {
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error == std::errc::result_out_of_range) {
            const bool negative = number.front() == '-';
            value = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
            if (negative)
                value = -value;
        }
    }
    if (value == 0.0)
        value = 0.0; // a negative zero ("-0", "-0.0") is written as 0

    char buffer[kWrittenBufferSize];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kSignificantDigits);
    QString written = QString::fromLatin1(buffer, error == std::errc() ? end - buffer : 0);
    written.replace(QLatin1Char('e'), QLatin1Char('E'));
    return written;
}

int wholeNumberUpTo(const QString& number, int last)
{
    bool ok = false;
    const int value = number.toInt(&ok);
    return ok && value >= 0 && value <= last ? value : -1;
}
