/*
 * Puts the two directions of the wire into bytes and reads them back. The writers announce each
 * raw body by its byte count, so day records and summaries may hold line breaks. SyncReportReader
 * gathers bytes in one buffer; next() parses from its front and removes a message only once all of
 * it has arrived. Input that breaks the format stops the reader for good, because the start of a
 * following message can no longer be told.
 */
#include "shellrules/SyncWire.h"

#include <QList>

#include <array>
#include <utility>

namespace {

// The largest day record: thirty entries of four texts of at most 65535 bytes
// each, and their counts.
constexpr qsizetype kMaxRecordBytes = 30 * 4 * (2 + 65535);
// Far more days than a round writes (years of days, each written once).
constexpr qsizetype kMaxDays = 100000;
// 16 MiB, 16777216 bytes.
constexpr qsizetype kMaxSummaryBytes = qsizetype(16) << 20;

// One table serves both directions, so a name written is a name that can be read. The strings are
// part of the wire: both programs have to change together.
const std::array<std::pair<SyncOutcome, const char*>, 10> kNames{{
    {SyncOutcome::Done, "done"},
    {SyncOutcome::Notes, "notes"},
    {SyncOutcome::Passing, "passing"},
    {SyncOutcome::NoPassword, "no-password"},
    {SyncOutcome::Login, "login"},
    {SyncOutcome::Certificate, "certificate"},
    {SyncOutcome::CalendarGone, "calendar-gone"},
    {SyncOutcome::Guard, "guard"},
    {SyncOutcome::Busy, "busy"},
    {SyncOutcome::Failed, "failed"},
}};

QByteArray dayText(QDate date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// A decimal count from 0 to `limit`, written as such; -1 otherwise.
qint64 count(const QByteArray& text, qint64 limit)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // Comparing with the number written anew refuses other spellings that toLongLong() accepts,
    // such as "+5" or "007". The -1 cannot be mistaken for a count, as counts start at 0.
    return ok && n >= 0 && n <= limit && text == QByteArray::number(n) ? n : -1;
}

// Reads a line from `buffer` at `at`, moving `at` past it; nullopt when the
// buffer holds no whole line there.
std::optional<QByteArray> lineAt(const QByteArray& buffer, qsizetype& at)
{
    const qsizetype end = buffer.indexOf('\n', at);
    // `at` stays put here, so the caller can try again from the same place.
    if (end < 0)
        return std::nullopt;
    QByteArray line = buffer.mid(at, end - at);
    at = end + 1;
    return line;
}

} // namespace

QByteArray outcomeName(SyncOutcome outcome)
{
    for (const auto& [value, name] : kNames)
        if (value == outcome)
            return name;
    return "failed";
}

std::optional<SyncOutcome> outcomeFromName(const QByteArray& name)
{
    for (const auto& [value, text] : kNames)
        if (name == text)
            return value;
    return std::nullopt;
}

QByteArray progressLine(int done, int total)
{
    return "progress " + QByteArray::number(done) + ' ' + QByteArray::number(total) + '\n';
}

QByteArray writeMessage(const std::vector<SyncDayWrite>& days)
{
    QByteArray message = "write " + QByteArray::number(qsizetype(days.size())) + '\n';
    // The header counts bytes and nothing separates the bodies: 3 bytes before and 5 after give
    // "day 20240302 3 5", a line break, then 8 bytes.
    for (const SyncDayWrite& day : days)
        message += "day " + dayText(day.date) + ' ' + QByteArray::number(day.before.size()) + ' ' +
                   QByteArray::number(day.after.size()) + '\n' + day.before + day.after;
    return message;
}

QByteArray outcomeMessage(const SyncRoundEnd& end)
{
    // Encoded first, because the count is of UTF-8 bytes, not characters: three kanji count as 9.
    const QByteArray summary = end.summary.toUtf8();
    return "outcome " + outcomeName(end.outcome) + ' ' + QByteArray::number(end.exitCode) + ' ' +
           QByteArray::number(end.retryAfter) + ' ' + QByteArray::number(end.lastSuccess) + ' ' +
           QByteArray::number(summary.size()) + '\n' + summary;
}

QByteArray answerLine(const SyncDayAnswer& answer)
{
    switch (answer.kind) {
    case SyncDayAnswer::Kind::Written:
        return "written\n";
    case SyncDayAnswer::Kind::Changed:
        return "changed\n";
    case SyncDayAnswer::Kind::Failed:
        break;
    }
    // Percent-encoded, so that neither holds a space or a line break.
    return "failed " + answer.path.toUtf8().toPercentEncoding() + ' ' + answer.reason.toUtf8().toPercentEncoding() +
           '\n';
}

std::optional<SyncDayAnswer> answerFromLine(const QByteArray& line)
{
    if (line == "written")
        return SyncDayAnswer{SyncDayAnswer::Kind::Written, {}, {}};
    if (line == "changed")
        return SyncDayAnswer{SyncDayAnswer::Kind::Changed, {}, {}};
    // split() keeps empty words, so a failure with an empty path and reason still has three.
    const QList<QByteArray> words = line.split(' ');
    if (words.size() == 3 && words[0] == "failed")
        return SyncDayAnswer{SyncDayAnswer::Kind::Failed, QString::fromUtf8(QByteArray::fromPercentEncoding(words[1])),
                             QString::fromUtf8(QByteArray::fromPercentEncoding(words[2]))};
    return std::nullopt;
}

void SyncReportReader::feed(const QByteArray& bytes)
{
    m_buffer += bytes;
}

std::optional<SyncReportReader::Message> SyncReportReader::next()
{
    if (m_broken)
        return std::nullopt;
    // Parsing moves only this local position. Whenever the message turns out incomplete, the
    // buffer is untouched and the next call starts again from its first line.
    qsizetype at = 0;
    const std::optional<QByteArray> first = lineAt(m_buffer, at);
    if (!first)
        return std::nullopt;
    const QList<QByteArray> words = first->split(' ');
    Message message;
    const auto broken = [this] {
        m_broken = true;
        return std::nullopt;
    };
    if (words.size() == 3 && words[0] == "progress") {
        // The limit, 1073741824, fits an int, so the casts below keep the value.
        const qint64 done = count(words[1], 1 << 30), total = count(words[2], 1 << 30);
        if (done < 0 || total < 0)
            return broken();
        message.kind = Message::Kind::Progress;
        message.done = int(done);
        message.total = int(total);
    } else if (words.size() == 2 && words[0] == "write") {
        const qint64 days = count(words[1], kMaxDays);
        if (days < 0)
            return broken();
        message.kind = Message::Kind::Write;
        // Days already read are dropped with `message` if a later one is incomplete; they are read
        // again next time.
        for (qint64 i = 0; i < days; ++i) {
            const std::optional<QByteArray> line = lineAt(m_buffer, at);
            if (!line)
                return std::nullopt;
            const QList<QByteArray> parts = line->split(' ');
            // A line without exactly four parts gets an invalid date and counts of -1, so no
            // missing part is indexed before the check below refuses it.
            const QDate date = parts.size() == 4 ? QDate::fromString(QString::fromLatin1(parts[1]), QStringLiteral("yyyyMMdd"))
                                                 : QDate();
            const qint64 before = parts.size() == 4 ? count(parts[2], kMaxRecordBytes) : -1;
            const qint64 after = parts.size() == 4 ? count(parts[3], kMaxRecordBytes) : -1;
            if (parts.size() != 4 || parts[0] != "day" || !date.isValid() || before < 0 || after < 0)
                return broken();
            // Too few bytes is no error, only a reason to wait: counts of 3 and 5 need 8 bytes
            // after the header line.
            if (m_buffer.size() - at < before + after)
                return std::nullopt;
            message.writes.push_back({date, m_buffer.mid(at, before), m_buffer.mid(at + before, after)});
            at += before + after;
        }
    } else if (words.size() == 6 && words[0] == "outcome") {
        const std::optional<SyncOutcome> outcome = outcomeFromName(words[1]);
        const qint64 exitCode = count(words[2], 2);
        const qint64 retry = count(words[3], 1 << 30);
        // The limit is past 32 bits, so this one stays a qint64 while the others are narrowed.
        const qint64 last = count(words[4], qint64(1) << 40);
        const qint64 size = count(words[5], kMaxSummaryBytes);
        if (!outcome || exitCode < 0 || retry < 0 || last < 0 || size < 0)
            return broken();
        if (m_buffer.size() - at < size)
            return std::nullopt;
        message.kind = Message::Kind::Outcome;
        message.end = {*outcome, int(exitCode), int(retry), last, QString::fromUtf8(m_buffer.mid(at, size))};
        at += size;
    } else {
        return broken();
    }
    // Reached only with a whole message. Bytes after it stay for the next call, so the caller
    // repeats next() until it gives nothing.
    m_buffer.remove(0, at);
    return message;
}
