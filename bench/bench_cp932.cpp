// Code page 932 conversion of whole day files: the record encoding's encode and
// decode of a DayRecord against iconv called directly on the same texts, one
// call per text with a converter opened once and an output buffer made once:
// the least any implementation of the format must spend. Bytes per second count
// the code page 932 bytes of the file in both directions. A largest day dense
// with the single bytes iconv's table refuses shows what taking them costs.

#include "bench/DayFixtures.h"
#include "records/RecordCodec.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <vector>

namespace {

enum Shape { Ordinary, Full, Largest };

DayRecord dayOf(Shape shape)
{
    switch (shape) {
    case Ordinary:
        return ordinaryDay();
    case Full:
        return fullDay();
    case Largest:
        break;
    }
    return largestDay();
}

// Every text of a day in file order, as the fields description walks them.
std::vector<const QString*> textsOf(const DayRecord& day)
{
    std::vector<const QString*> texts;
    for (const auto* field : {&day.hour, &day.minute, &day.title, &day.content})
        for (const QString& text : *field)
            texts.push_back(&text);
    return texts;
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    size_t convert(const char* in, size_t inLeft, char* out, size_t outLeft)
    {
        char* i = const_cast<char*>(in);
        char* o = out;
        iconv(m_cd, &i, &inLeft, &o, &outLeft);
        return static_cast<size_t>(o - out);
    }

private:
    iconv_t m_cd;
};

// The record encoding of `day`, once per iteration.
void timeEncode(benchmark::State& state, const DayRecord& day)
{
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray encoded = records::encode(day);
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The record decoding of the bytes `day` encodes to, once per iteration.
void timeDecode(benchmark::State& state, const DayRecord& day)
{
    const QByteArray encoded = records::encode(day);
    for (auto _ : state) {
        DayRecord decoded;
        records::decode(encoded, decoded);
        benchmark::DoNotOptimize(decoded.content[0].constData());
    }
    state.SetBytesProcessed(state.iterations() * encoded.size());
}

void encodeDay(benchmark::State& state)
{
    timeEncode(state, dayOf(static_cast<Shape>(state.range(0))));
}

void decodeDay(benchmark::State& state)
{
    timeDecode(state, dayOf(static_cast<Shape>(state.range(0))));
}

void iconvEncodeDay(benchmark::State& state)
{
    const DayRecord day = dayOf(static_cast<Shape>(state.range(0)));
    const std::vector<const QString*> texts = textsOf(day);
    const qsizetype bytes = records::encode(day).size();
    Iconv cd("CP932", "UTF-16LE");
    std::vector<char> out(2 * records::kMaxTextBytes + 4);
    for (auto _ : state) {
        for (const QString* text : texts) {
            const size_t n = cd.convert(reinterpret_cast<const char*>(text->utf16()), text->size() * 2, out.data(),
                                        out.size());
            benchmark::DoNotOptimize(n);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void iconvDecodeDay(benchmark::State& state)
{
    const DayRecord day = dayOf(static_cast<Shape>(state.range(0)));
    std::vector<QByteArray> encodedTexts;
    for (const QString* text : textsOf(day))
        encodedTexts.push_back(records::toCp932(*text));
    const qsizetype bytes = records::encode(day).size();
    Iconv cd("UTF-16LE", "CP932");
    std::vector<char> out(2 * records::kMaxTextBytes + 4);
    for (auto _ : state) {
        for (const QByteArray& text : encodedTexts) {
            const size_t n = cd.convert(text.constData(), text.size(), out.data(), out.size());
            benchmark::DoNotOptimize(n);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The largest day again, each content a kanji and one of the single bytes Windows'
// table holds and iconv's refuses, in turn: a byte in three that iconv stops at.
DayRecord windowsSinglesDay()
{
    DayRecord day = largestDay();
    const QString pair = QStringLiteral("時\uF8F0");
    for (QString& content : day.content)
        content = pair.repeated(records::kMaxTextBytes / 3);
    return day;
}

void encodeWindowsSingles(benchmark::State& state)
{
    timeEncode(state, windowsSinglesDay());
}

void decodeWindowsSingles(benchmark::State& state)
{
    timeDecode(state, windowsSinglesDay());
}

void shapes(benchmark::internal::Benchmark* b)
{
    b->ArgName("day")->Arg(Ordinary)->Arg(Full)->Arg(Largest);
}

} // namespace

BENCHMARK(encodeDay)->Apply(shapes);
BENCHMARK(iconvEncodeDay)->Apply(shapes);
BENCHMARK(decodeDay)->Apply(shapes);
BENCHMARK(iconvDecodeDay)->Apply(shapes);
BENCHMARK(encodeWindowsSingles);
BENCHMARK(decodeWindowsSingles);

BENCHMARK_MAIN();
