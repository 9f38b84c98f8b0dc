#include "shellrules/SyncAnswer.h"

#include "records/Messages.h"

namespace {

QString escaped(const QString& field)
{
    QString text;
    text.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        case '\\': text += QStringLiteral("\\\\"); break;
        case '\t': text += QStringLiteral("\\t"); break;
        case '\n': text += QStringLiteral("\\n"); break;
        case '\r': text += QStringLiteral("\\r"); break;
        default: text += c;
        }
    }
    return text;
}

QString unescaped(const QString& field)
{
    QString text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            text += c;
            continue;
        }
        const QChar next = field[++i];
        text += next == QLatin1Char('t') ? QChar('\t')
              : next == QLatin1Char('n') ? QChar('\n')
              : next == QLatin1Char('r') ? QChar('\r')
                                         : next;
    }
    return text;
}

SyncAnswer failed(const QString& text)
{
    SyncAnswer answer;
    answer.kind = SyncAnswerKind::Failed;
    answer.text = text;
    return answer;
}

} // namespace

QByteArray syncAnswerLine(const QStringList& fields)
{
    QStringList parts;
    for (const QString& field : fields)
        parts << escaped(field);
    return parts.join(QLatin1Char('\t')).toUtf8() + '\n';
}

SyncAnswer readSyncAnswer(int exitStatus, const QByteArray& output)
{
    SyncAnswer answer;
    answer.kind = SyncAnswerKind::Done;
    bool refused = false;
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        for (QString& field : fields)
            field = unescaped(field);
        const QString kind = fields.takeFirst();
        const QString first = fields.value(0);
        if (kind == QLatin1String("server")) {
            answer.server = first;
        } else if (kind == QLatin1String("home")) {
            answer.home = first;
        } else if (kind == QLatin1String("calendar") && !first.isEmpty()) {
            answer.calendars.push_back({first, fields.value(1)});
        } else if (kind == QLatin1String("set-up")) {
            answer.setUp = true;
            answer.passwordKept = first == QLatin1String("keyring");
            answer.text = fields.value(1);
        } else if (kind == QLatin1String("certificate") && !first.isEmpty()) {
            refused = true;
            answer.kind = SyncAnswerKind::Certificate;
            answer.fingerprint = first;
        } else if (kind == QLatin1String("login")) {
            refused = true;
            answer.kind = SyncAnswerKind::Login;
            answer.text = first;
        } else if (kind == QLatin1String("unreachable")) {
            refused = true;
            answer.kind = SyncAnswerKind::Unreachable;
            answer.text = first;
        } else if (kind == QLatin1String("failed")) {
            refused = true;
            answer.kind = SyncAnswerKind::Failed;
            answer.text = first;
        }
    }
    if (refused != (exitStatus != 0) || (!refused && answer.server.isEmpty()))
        return failed(msg::kSyncAnswerUnreadable.arg(exitStatus));
    return answer;
}
