#include "shellrules/SyncAnswer.h"

#include "records/Messages.h"

namespace {

// Fields are percent-encoded UTF-8 (the address characters "/:@" left as they
// are, for a person reading along), so that none holds a tab or a line break.
QByteArray encodedField(const QString& field)
{
    return field.toUtf8().toPercentEncoding("/:@");
}

QString decodedField(const QByteArray& field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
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
    QByteArrayList parts;
    for (const QString& field : fields)
        parts << encodedField(field);
    return parts.join('\t') + '\n';
}

SyncAnswer readSyncAnswer(int exitStatus, const QByteArray& output)
{
    SyncAnswer answer;
    answer.kind = SyncAnswerKind::Done;
    bool refused = false;
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList fields;
        for (const QByteArray& field : line.split('\t'))
            fields << decodedField(field);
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
