#include "shellrules/SyncSetupRules.h"

#include "shellrules/SyncAddress.h"

namespace {

QString lastSegment(const QString& path)
{
    QString trimmed = path;
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.section(QLatin1Char('/'), -1);
}

QString shownName(const SyncAnswerCalendar& calendar)
{
    return calendar.name.trimmed().isEmpty() ? lastSegment(calendar.path) : calendar.name;
}

// "AB:CD:…" of 32 pairs as two lines of 16, so that it fits and reads in halves.
QString fingerprintLines(const QString& fingerprint)
{
    constexpr int kPairsPerLine = 16;
    const QStringList pairs = fingerprint.split(QLatin1Char(':'));
    if (pairs.size() <= kPairsPerLine)
        return fingerprint;
    return pairs.mid(0, kPairsPerLine).join(QLatin1Char(':')) + QStringLiteral(":\n") +
           pairs.mid(kPairsPerLine).join(QLatin1Char(':'));
}

} // namespace

QString syncFormProblem(const QString& address, const QString& user, const QString& password)
{
    if (address.trimmed().isEmpty())
        return QStringLiteral("サーバーのアドレスを入れてください。");
    if (!safeAddress(syncServerAddress(address)))
        return QStringLiteral("サーバーのアドレスは https で始まるもの（このコンピューターの中のサーバーなら http も）にしてください。");
    if (user.trimmed().isEmpty())
        return QStringLiteral("ユーザー名を入れてください。");
    if (password.isEmpty())
        return QStringLiteral("パスワードを入れてください。");
    if (password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r')))
        return QStringLiteral("パスワードに改行は使えません。");
    return {};
}

QString newCalendarProblem(const QString& name, const std::vector<SyncAnswerCalendar>& existing)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return QStringLiteral("新しいカレンダーの名前を入れてください。");
    for (const SyncAnswerCalendar& calendar : existing)
        if (shownName(calendar) == wanted || lastSegment(calendar.path) == wanted)
            return QStringLiteral("カレンダー「%1」はもうあります。一覧から選んでください。").arg(wanted);
    return {};
}

QString calendarCaption(const SyncAnswerCalendar& calendar)
{
    return QStringLiteral("%1（%2）").arg(shownName(calendar), calendar.path);
}

QStringList syncDiscoverArguments(const QString& programDir, const QString& address, const QString& user,
                                  const QString& fingerprint)
{
    QStringList arguments{programDir, QStringLiteral("--sync-discover"), address.trimmed(), QStringLiteral("--user"), user};
    if (!fingerprint.isEmpty())
        arguments << QStringLiteral("--trust-certificate") << fingerprint;
    return arguments << QStringLiteral("--password-stdin");
}

QStringList syncSetupArguments(const QString& programDir, const QString& address, const QString& user,
                               const QString& calendar, const QString& fingerprint)
{
    QStringList arguments{programDir,         QStringLiteral("--answer-lines"), QStringLiteral("--sync-setup"),
                          address.trimmed(),  QStringLiteral("--user"),         user,
                          QStringLiteral("--calendar"), calendar};
    if (!fingerprint.isEmpty())
        arguments << QStringLiteral("--trust-certificate") << fingerprint;
    return arguments << QStringLiteral("--password-stdin");
}

QStringList syncForgetArguments(const QString& programDir)
{
    return {programDir, QStringLiteral("--sync-forget")};
}

DiscoveryView discoveryView(const SyncAnswer& answer)
{
    DiscoveryView view;
    switch (answer.kind) {
    case SyncAnswerKind::Done:
        view.offerCalendars = true;
        view.calendars = answer.calendars;
        view.status = answer.calendars.empty()
                          ? QStringLiteral("カレンダーがありません。新しいカレンダーを作ってください。")
                          : QStringLiteral("カレンダーが %1 つ見つかりました。同期するカレンダーを選んでください。")
                                .arg(answer.calendars.size());
        break;
    case SyncAnswerKind::Certificate:
        view.askCertificate = true;
        view.status = QStringLiteral("サーバーの証明書は、このコンピューターでは信頼されていません。");
        view.certificateText =
            QStringLiteral("サーバーの管理者に、次の指紋がサーバーの証明書のものか確かめてください。\n"
                           "確かめられたときだけ、信頼してください。\n\nSHA-256:\n%1")
                .arg(fingerprintLines(answer.fingerprint));
        break;
    case SyncAnswerKind::Login:
        view.status = QStringLiteral("ユーザー名かパスワードが受け付けられませんでした。");
        break;
    case SyncAnswerKind::Failed:
        view.status = answer.text.isEmpty() ? QStringLiteral("カレンダーサーバーが見つかりませんでした。") : answer.text;
        break;
    }
    return view;
}
