#include "fuzz/StoredFiles.h"

#include "fuzz/StoredTypes.h"
#include "records/RecordCodec.h"

#include <QChar>

namespace storedfiles {
namespace {

// Walks a value through its `fields` description, touching every text.
template <class Visit>
class TextVisitor : public records::FieldWalker<TextVisitor<Visit>> {
public:
    using records::FieldWalker<TextVisitor<Visit>>::operator();
    explicit TextVisitor(Visit visit) : m_visit(std::move(visit)) {}

    void operator()(qint16&) {}
    void operator()(QString& text) { m_visit(text); }

private:
    Visit m_visit;
};

template <class T, class Visit>
void forEachText(T& value, Visit visit)
{
    TextVisitor<Visit> visitor(std::move(visit));
    visitor(value);
}

template <class T>
int decodeInto(const QByteArray& bytes)
{
    T value{};
    records::decode(bytes, value);
    int nonEmpty = 0;
    forEachText(value, [&nonEmpty](QString& text) { nonEmpty += text.isEmpty() ? 0 : 1; });
    return nonEmpty;
}

template <class T>
QString roundTrip(const QByteArray& bytes)
{
    T first{};
    records::decode(bytes, first);
    const QByteArray encoded = records::encode(first);
    T second{};
    records::decode(encoded, second);

    T expected = first;
    forEachText(expected, [](QString& text) { text.replace(QChar(QChar::ReplacementCharacter), QLatin1Char('?')); });
    if (!(second == expected))
        return QStringLiteral("the value read back differs from the value written");
    if (records::encode(second) != encoded)
        return QStringLiteral("encoding the value read back gives other bytes");
    return {};
}

} // namespace

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Day:
        return "day";
    case Kind::Marks:
        return "marks";
    case Kind::Settings:
        return "settings";
    case Kind::Favourites:
        return "favourites";
    case Kind::Skin:
        break;
    }
    return "skin";
}

int decodeAs(Kind kind, const QByteArray& bytes)
{
    switch (kind) {
    case Kind::Day:
        return decodeInto<DayRecord>(bytes);
    case Kind::Marks:
        return decodeInto<MarksFile>(bytes);
    case Kind::Settings:
        return decodeInto<SettingsRecord>(bytes);
    case Kind::Favourites:
        return decodeInto<FavouritesFile>(bytes);
    case Kind::Skin:
        break;
    }
    return decodeInto<SkinFile>(bytes);
}

QString roundTripFailure(Kind kind, const QByteArray& bytes)
{
    switch (kind) {
    case Kind::Day:
        return roundTrip<DayRecord>(bytes);
    case Kind::Marks:
        return roundTrip<MarksFile>(bytes);
    case Kind::Settings:
        return roundTrip<SettingsRecord>(bytes);
    case Kind::Favourites:
        return roundTrip<FavouritesFile>(bytes);
    case Kind::Skin:
        break;
    }
    return roundTrip<SkinFile>(bytes);
}

} // namespace storedfiles
