#include "schedule/UnfinishedWrites.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// "NAME.tmp-" and six letters or digits (records/FileStore.cpp).
constexpr QStringView kTemporaryMark = u".tmp-";
constexpr qsizetype kTemporaryLetters = 6;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// From one to `most` ASCII digits: a day file's or a marks file's name.
bool isNumberName(QStringView name, qsizetype most)
{
    return !name.isEmpty() && name.size() <= most && std::all_of(name.begin(), name.end(), isAsciiDigit);
}

// The name of the data file whose temporary `name` is, or an empty view when
// `name` is not a temporary's.
QStringView temporaryOf(QStringView name)
{
    const qsizetype tail = kTemporaryMark.size() + kTemporaryLetters;
    if (name.size() <= tail)
        return {};
    const QStringView letters = name.last(kTemporaryLetters);
    if (!name.chopped(kTemporaryLetters).endsWith(kTemporaryMark) ||
        !std::all_of(letters.begin(), letters.end(), isAsciiLetterOrDigit))
        return {};
    return name.chopped(tail);
}

struct Folder {
    QStringView path; // relative to the program directory
    bool (*holds)(QStringView dataFile);
};

// The data files of each folder. Plain comparisons, not a regular expression:
// start-up runs this, and the expression engine would be loaded for it alone.
constexpr std::array<Folder, 3> kFolders{{
    {u"", [](QStringView file) { return file == u"VAz.dat"; }},
    {u"user", [](QStringView file) { return file == u"WedSite.dat" || isNumberName(file, 8); }},
    {u"user/check", [](QStringView file) { return isNumberName(file, 6); }},
}};

bool isTemporaryIn(const Folder& folder, QStringView name)
{
    const QStringView dataFile = temporaryOf(name);
    return !dataFile.isEmpty() && folder.holds(dataFile);
}

} // namespace

bool isUnfinishedWriteName(const QString& folder, const QString& name)
{
    for (const Folder& f : kFolders)
        if (f.path == folder)
            return isTemporaryIn(f, name);
    return false;
}

QStringList removeUnfinishedWrites(records::FileStore& files, const QString& programDir)
{
    QStringList removed;
    for (const Folder& f : kFolders) {
        const QString dir = f.path.isEmpty() ? programDir : programDir + QLatin1Char('/') + f.path.toString();
        QStringList found;
        for (QDirIterator entries(dir, QDir::Files | QDir::Hidden | QDir::System); entries.hasNext();) {
            entries.next();
            if (isTemporaryIn(f, entries.fileName()))
                found.append(entries.filePath());
        }
        found.sort();
        for (const QString& path : found) {
            if (files.isSymbolicLink(path) || !QFileInfo(path).isFile())
                continue;
            if (files.removeFile(path))
                removed.append(path);
        }
    }
    return removed;
}
