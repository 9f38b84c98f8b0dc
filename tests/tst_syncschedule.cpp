// When the window runs sync rounds and what it tells (shellrules/SyncSchedule.h),
// on a fake clock; and the wire between the window and the sync program
// (shellrules/SyncWire.h), fed in pieces.

#include "shellrules/SyncSchedule.h"
#include "shellrules/SyncWire.h"
#include "shellrules/TrayIcon.h"

#include <QTest>

#include <map>
#include <utility>

namespace {

using namespace std::chrono_literals;

// A whole number of the script's one-second steps, so a round ends exactly on a step. The expected
// start times build on it: with 15 minutes between rounds, a round started at 0 ends at 3000 and
// the next starts at 3000 + 900'000 = 903'000.
constexpr qint64 kRoundMs = 3000;                 // each round of the script lasts this long
constexpr qint64 kWallStart = 1'700'000'000;      // the wall clock at ms 0, seconds since 1970

// What a script of requests and round outcomes came to.
struct Ran {
    QList<qint64> starts; // ms each round started at
    QStringList told;     // the texts told, in order
    int askedPassword = 0;
};

// Runs the schedule from 0 to `horizon` ms, second by second: `requests`
// ("shown@0", "changed@5000", "user@7000", "account@9000", "password@...",
// "command@..." for a command's round with a password of its own) come at
// their times; the rounds end after kRoundMs, in turn with
// `outcomes` ("done", "passing", "passing:600" with Retry-After seconds,
// "login", ...; the last one repeats). A successful round reports the wall
// clock as its last success; the others report `lastSuccess`.
Ran runScript(const QStringList& requests, const QStringList& outcomes, qint64 horizon, qint64 lastSuccess = 0)
{
    SyncSchedule schedule;
    std::multimap<qint64, QString> at;
    // Times must be whole seconds within the horizon, since the loop looks them up by the exact ms
    // of each step; a request at any other time would never be made. A multimap, because two
    // requests may share a time ("user@1000", "changed@1000"); they are then made in the order
    // written.
    for (const QString& request : requests)
        at.emplace(request.section(QLatin1Char('@'), 1).toLongLong(), request.section(QLatin1Char('@'), 0, 0));
    Ran ran;
    qint64 roundEnds = -1;
    int round = 0;
    // Two flags, because a command may come while another round is running: commandWaits holds its
    // password back for the next round to start, ownPassword belongs to the round running now.
    bool commandWaits = false;
    bool ownPassword = false;
    // Within a step the order is: end the round, make the requests, start a round. A request
    // therefore counts from the step it comes in, and a round that is already due starts in the
    // same step the one before it ended.
    for (qint64 t = 0; t <= horizon; t += 1000) {
        const qint64 wall = kWallStart + t / 1000;
        if (schedule.running() && t >= roundEnds) {
            // The index stops at the last outcome, so {"passing", "done"} gives "done" from the
            // second round on. A script needs at least one outcome, and each name must be one
            // outcomeFromName knows.
            const QString outcome = outcomes.value(std::min<qsizetype>(round, outcomes.size() - 1));
            ++round;
            SyncRoundEnd end;
            end.outcome = *outcomeFromName(outcome.section(QLatin1Char(':'), 0, 0).toLatin1());
            // "passing:600" gives 600; without a colon the section is empty and toInt makes it 0,
            // meaning no Retry-After.
            end.retryAfter = outcome.section(QLatin1Char(':'), 1).toInt();
            // The outcome's own text stands in as the summary, so the tables can expect names such
            // as "calendar-gone" among the texts told.
            end.summary = outcome;
            // Notes counts as a success too. The time is kept in lastSuccess, so that failures
            // after it report it rather than the value the script began with.
            const bool success = end.outcome == SyncOutcome::Done || end.outcome == SyncOutcome::Notes;
            end.lastSuccess = success ? wall : lastSuccess;
            if (success)
                lastSuccess = wall;
            // runningForUser() must be asked while the round still counts as running, which holds
            // here because the arguments are worked out before roundEnded is entered. A round the
            // user asked for shows its own summary, as in the program's window.
            const SyncDecision decision = schedule.roundEnded(
                end, t, wall, {.summaryShown = schedule.runningForUser(), .ownPassword = ownPassword});
            // Only the first line is kept, so the expected texts need not repeat what follows it.
            if (decision.tell)
                ran.told << decision.text.section(QLatin1Char('\n'), 0, 0);
            if (decision.askPassword) {
                ++ran.askedPassword;
                schedule.passwordDeclined(); // until a "password" request gives it
            }
        }
        for (auto [it, end] = at.equal_range(t); it != end; ++it) {
            const QString& what = it->second;
            if (what == QLatin1String("shown"))
                schedule.request(SyncRequest::Shown, t);
            else if (what == QLatin1String("changed"))
                schedule.request(SyncRequest::Changed, t);
            else if (what == QLatin1String("user"))
                schedule.request(SyncRequest::User, t);
            else if (what == QLatin1String("command")) {
                // To the schedule a command's round is one the user asked for; only the password
                // differs, and that is noted here until the round starts.
                schedule.request(SyncRequest::User, t);
                commandWaits = true;
            }
            else if (what == QLatin1String("account"))
                schedule.accountChanged(t);
            else if (what == QLatin1String("password"))
                schedule.passwordGiven(t);
        }
        if (schedule.startIfDue(t)) {
            // Hands the waiting command's password to this round and clears the flag, so that the
            // round after it is back on the window's password.
            ownPassword = std::exchange(commandWaits, false);
            ran.starts << t;
            roundEnds = t + kRoundMs;
        }
    }
    return ran;
}

} // namespace

class SyncScheduleTest : public QObject {
    Q_OBJECT

private slots:
    void roundsStart_data();
    void roundsStart();
    void toldOnce_data();
    void toldOnce();
    void passwordAskedOncePerRun();
    void accountGoneDuringARound_data();
    void accountGoneDuringARound();
    void trayTip();
    void wireRoundTrip();
    void wireRefusesWhatIsNoMessage_data();
    void wireRefusesWhatIsNoMessage();
    void answersCarryAnyReason();
};

// Each expected start is the end of the round before (its start + 3000) plus the delay that
// applies, or the time of the request that caused it. Rounds due after the horizon do not show.
void SyncScheduleTest::roundsStart_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<qint64>("horizon");
    QTest::addColumn<QList<qint64>>("starts");

    QTest::newRow("none without a request") << QStringList{} << QStringList{"done"} << qint64(2'000'000)
                                            << QList<qint64>{};
    QTest::newRow("shown, then every 15 minutes after each end")
        << QStringList{"shown@0"} << QStringList{"done"} << qint64(1'900'000)
        << QList<qint64>{0, 903'000, 1'806'000};
    // The second change moves the start: 20'000 + 30'000 = 50'000. That round ends at 53'000 and
    // the 15 minutes count from there, giving 953'000; the 903'000 due from the first round is
    // dropped.
    QTest::newRow("a change: 30 s after the last of a burst")
        << QStringList{"shown@0", "changed@10000", "changed@20000"} << QStringList{"done"} << qint64(960'000)
        << QList<qint64>{0, 50'000, 953'000};
    // All three later requests come before 3000 and are served by the single round started then.
    // The change leaves no round of its own behind, which would show before the horizon.
    QTest::newRow("one at a time; requests meanwhile make one more")
        << QStringList{"user@0", "user@1000", "changed@1000", "user@2000"} << QStringList{"done"} << qint64(60'000)
        << QList<qint64>{0, 3000};
    // The 30 s count from the change at 1000, not from the end of the round at 3000.
    QTest::newRow("a change during a round: 30 s after it")
        << QStringList{"shown@0", "changed@1000"} << QStringList{"done"} << qint64(40'000)
        << QList<qint64>{0, 31'000};
    // Each wait counts from the end of the failed round: 3000 + 60'000 = 63'000, then 66'000 +
    // 120'000 = 186'000, 189'000 + 240'000 = 429'000, 432'000 + 480'000 = 912'000, and 915'000 +
    // 900'000 = 1'815'000.
    QTest::newRow("passing failures back off 1, 2, 4, 8, then 15 minutes")
        << QStringList{"shown@0"} << QStringList{"passing"} << qint64(2'000'000)
        << QList<qint64>{0, 63'000, 186'000, 429'000, 912'000, 1'815'000};
    QTest::newRow("back-off ends at the first success")
        << QStringList{"shown@0"} << QStringList{"passing", "passing", "done"} << qint64(1'200'000)
        << QList<qint64>{0, 63'000, 186'000, 1'089'000};
    // 600 s outweighs the first back-off step of 60 s: 3000 + 600'000 = 603'000.
    QTest::newRow("the server's Retry-After, when longer")
        << QStringList{"shown@0"} << QStringList{"passing:600", "done"} << qint64(700'000)
        << QList<qint64>{0, 603'000};
    // Alone, the change would be due at 35'000. The back-off holds it until 63'000, and that one
    // round serves both.
    QTest::newRow("a change during back-off waits it out")
        << QStringList{"shown@0", "changed@5000"} << QStringList{"passing", "done"} << qint64(100'000)
        << QList<qint64>{0, 63'000};
    QTest::newRow("the user does not wait for the back-off")
        << QStringList{"shown@0", "user@5000"} << QStringList{"passing", "done"} << qint64(100'000)
        << QList<qint64>{0, 5000};
    // Neither the change nor the 15-minute timer starts a round after the refusal. The horizon is
    // itself a step, so the user's request at 2'000'000 still gets its round.
    QTest::newRow("a refused password stops the rounds not asked for")
        << QStringList{"shown@0", "changed@5000", "user@2000000"} << QStringList{"login", "done"}
        << qint64(2'000'000) << QList<qint64>{0, 2'000'000};
    // The refusal at 103'000 concerns the command's password alone, so the later change still runs
    // 30 s after it came, at 230'000.
    QTest::newRow("a command's own password refused stops nothing")
        << QStringList{"shown@0", "command@100000", "changed@200000"} << QStringList{"done", "login", "done"}
        << qint64(300'000) << QList<qint64>{0, 100'000, 230'000};
    QTest::newRow("a new account starts at once and lifts the stop")
        << QStringList{"shown@0", "account@300000"} << QStringList{"login", "done"} << qint64(400'000)
        << QList<qint64>{0, 300'000};
    // Such an end keeps the ordinary 15 minutes, not the one-minute back-off of a passing failure.
    QTest::newRow("what the user must act on does not stop the rounds")
        << QStringList{"shown@0"} << QStringList{"calendar-gone"} << qint64(1'000'000)
        << QList<qint64>{0, 903'000};
}

void SyncScheduleTest::roundsStart()
{
    QFETCH(QStringList, requests);
    QFETCH(QStringList, outcomes);
    QFETCH(qint64, horizon);
    QFETCH(QList<qint64>, starts);
    QCOMPARE(runScript(requests, outcomes, horizon).starts, starts);
}

void SyncScheduleTest::toldOnce_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<qint64>("horizon");
    QTest::addColumn<qint64>("lastSuccess");
    QTest::addColumn<QStringList>("told");

    const qint64 hour = 3'600'000;
    QTest::newRow("passing failures are told nobody")
        << QStringList{"shown@0"} << QStringList{"passing"} << 3 * hour << qint64(kWallStart - 3600)
        << QStringList{};
    QTest::newRow("a calendar gone, once for many rounds")
        << QStringList{"shown@0"} << QStringList{"calendar-gone"} << 2 * hour << qint64(0)
        << QStringList{"calendar-gone"};
    // The second "guard" is silent because the kind was told already; "done" clears that, so the
    // fourth round tells it again.
    QTest::newRow("told again after a success between")
        << QStringList{"shown@0"} << QStringList{"guard", "guard", "done", "guard"} << hour << qint64(0)
        << QStringList{"guard", "guard"};
    // What was told is remembered for each kind, not just for the last one: going back to
    // "certificate" after "guard" is no news.
    QTest::newRow("each kind once")
        << QStringList{"shown@0"} << QStringList{"certificate", "guard", "certificate", "guard"} << hour
        << qint64(0) << QStringList{"certificate", "guard"};
    QTest::newRow("a refused password, once: the rounds stop")
        << QStringList{"shown@0", "changed@60000"} << QStringList{"login"} << hour << qint64(0)
        << QStringList{"login"};
    // Only one "login" is expected, and it is the window's own, from the round the change starts
    // at 230'000. The command's refusal before it must neither be told nor mark the kind as told.
    QTest::newRow("a command's own password refused: the window's refused after it is told")
        << QStringList{"shown@0", "command@100000", "changed@200000"} << QStringList{"done", "login", "login"}
        << hour << qint64(0) << QStringList{"login"};
    QTest::newRow("a round the user asked for has its summary: not told again")
        << QStringList{"user@0"} << QStringList{"calendar-gone"} << hour << qint64(0) << QStringList{};
    QTest::newRow("a new account: told again")
        << QStringList{"shown@0", "account@1800000"} << QStringList{"certificate"} << hour << qint64(0)
        << QStringList{"certificate", "certificate"};
    // The last success lies 23 hours before the script begins, so the day is full one hour in.
    // Rounds keep failing for two more hours without telling it again.
    QTest::newRow("a day without success, once, when it is a day")
        << QStringList{"shown@0"} << QStringList{"passing"} << 3 * hour << qint64(kWallStart - 23 * 3600)
        << QStringList{QStringLiteral("1 日以上、カレンダーサーバーと同期できていません。")};
    // A last success of 0 means none is known. The day then runs from the first failure, at 3000
    // ms, and is over well within the 30 hours.
    QTest::newRow("a day without success counts from the first failure when none is known")
        << QStringList{"shown@0"} << QStringList{"passing"} << 30 * hour << qint64(0)
        << QStringList{QStringLiteral("1 日以上、カレンダーサーバーと同期できていません。")};
    QTest::newRow("less than a day: not told")
        << QStringList{"shown@0"} << QStringList{"passing"} << 20 * hour << qint64(0) << QStringList{};
}

void SyncScheduleTest::toldOnce()
{
    QFETCH(QStringList, requests);
    QFETCH(QStringList, outcomes);
    QFETCH(qint64, horizon);
    QFETCH(qint64, lastSuccess);
    QFETCH(QStringList, told);
    QCOMPARE(runScript(requests, outcomes, horizon, lastSuccess).told, told);
}

void SyncScheduleTest::passwordAskedOncePerRun()
{
    // Asked after the first round without one; declined, the rounds wait.
    Ran ran = runScript({"shown@0", "changed@100000"}, {"no-password"}, 2'000'000);
    // The script declines the prompt at once, and the change at 100'000 then starts nothing that
    // could ask again.
    QCOMPARE(ran.askedPassword, 1);
    QCOMPARE(ran.starts, (QList<qint64>{0}));
    // Given, a round runs at once, with it.
    ran = runScript({"shown@0", "password@5000"}, {"no-password", "done"}, 100'000);
    QCOMPARE(ran.askedPassword, 1);
    QCOMPARE(ran.starts, (QList<qint64>{0, 5000}));
    // The user asking again is asked again.
    ran = runScript({"shown@0", "user@5000"}, {"no-password"}, 100'000);
    // A request by the user lifts the earlier refusal to give a password, so the second round asks
    // too.
    QCOMPARE(ran.askedPassword, 2);
    // A refused password kept for the run is forgotten.
    SyncSchedule schedule;
    // Driven by hand from here, because runScript does not record forgetPassword.
    schedule.request(SyncRequest::Shown, 0);
    QVERIFY(schedule.startIfDue(0));
    SyncRoundEnd refused;
    refused.outcome = SyncOutcome::Login;
    QVERIFY(schedule.roundEnded(refused, 10, kWallStart, {}).forgetPassword);
    // One a command gave for its round alone is not the one kept.
    schedule.request(SyncRequest::User, 20);
    // The refusal just before stopped the rounds nobody asked for, so only a request by the user
    // gets this one started.
    QVERIFY(schedule.startIfDue(20));
    QVERIFY(!schedule.roundEnded(refused, 30, kWallStart, {.summaryShown = true, .ownPassword = true})
                 .forgetPassword);
}

void SyncScheduleTest::accountGoneDuringARound_data()
{
    QTest::addColumn<SyncOutcome>("outcome");
    QTest::newRow("no account") << SyncOutcome::Failed;
    QTest::newRow("no password") << SyncOutcome::NoPassword;
    QTest::newRow("login") << SyncOutcome::Login;
    QTest::newRow("passing") << SyncOutcome::Passing;
}

// The account went while a round ran (forgotten meanwhile): the round tells
// and asks nothing, whatever its end, and no round runs until the user asks or
// an account is set up again. With the account there, the same end is told.
void SyncScheduleTest::accountGoneDuringARound()
{
    QFETCH(SyncOutcome, outcome);
    SyncRoundEnd end;
    end.outcome = outcome;
    end.summary = QStringLiteral("同期の設定がありません。");
    end.lastSuccess = kWallStart;
    // A full withoutSuccess delay after the last success. Without it the passing row would have
    // nothing to tell even with the account there, and the check at the end would fail.
    const qint64 wallNow = kWallStart + SyncDelays{}.withoutSuccess.count();
    SyncSchedule schedule;
    schedule.request(SyncRequest::Shown, 0);
    QVERIFY(schedule.startIfDue(0));
    const SyncDecision gone = schedule.roundEnded(end, 10, wallNow, {.accountPresent = false});
    QVERIFY(!gone.tell);
    QVERIFY(!gone.askPassword);
    QVERIFY(!schedule.due());
    schedule.request(SyncRequest::Changed, 20);
    QVERIFY(!schedule.due());
    schedule.request(SyncRequest::User, 30);
    QCOMPARE(schedule.due(), std::optional<qint64>(30));

    // The same end at the same times, differing only in accountPresent: it shows that the silence
    // above comes from the missing account and not from an outcome that is silent anyway.
    SyncSchedule kept;
    kept.request(SyncRequest::Shown, 0);
    QVERIFY(kept.startIfDue(0));
    const SyncDecision there = kept.roundEnded(end, 10, wallNow, {.accountPresent = true});
    QVERIFY(there.tell || there.askPassword);
}

void SyncScheduleTest::trayTip()
{
    QCOMPARE(syncTrayTip(0, std::nullopt), QStringLiteral("最終同期 なし"));
    // While a round reports progress, the count takes the place of the last success.
    QCOMPARE(syncTrayTip(kWallStart, std::make_pair(120, 7300)), QStringLiteral("同期中 120/7300"));
    // Built as local time and passed on as seconds, so the expected text holds in whatever time
    // zone the test runs. The hour has no leading zero, the minutes do.
    const QDateTime at(QDate(2026, 12, 21), QTime(9, 5));
    QCOMPARE(syncTrayTip(at.toSecsSinceEpoch(), std::nullopt), QStringLiteral("最終同期 12/21 9:05"));
    // The record's tip holds 64 bytes of code page 932: a longer one is cut
    // between characters, never inside one.
    NotifyIconData record;
    setTip(record, QStringLiteral("ZIzidoza\n") + QString(40, QChar(0x540C)));
    // The first line takes 9 bytes with its newline and each kanji takes 2: 9 + 27 * 2 = 63, which
    // leaves the last of the 64 bytes for the terminator.
    QCOMPARE(tipText(record), QStringLiteral("ZIzidoza\n") + QString(27, QChar(0x540C)));
    QCOMPARE(record.szTip.back(), '\0');
}

void SyncScheduleTest::wireRoundTrip()
{
    // Records holding NUL, CR and newlines, and empty ones, so that a reader taking them line by
    // line instead of by length would fail. The explicit 4 is needed because the literal would
    // otherwise end at its NUL.
    const std::vector<SyncDayWrite> days{{QDate(2024, 1, 5), QByteArray("\x01\x00\n\r", 4), QByteArray()},
                                         {QDate(2024, 12, 31), QByteArray(), QByteArray(300, '\n')}};
    // The newline and the spaces at the start and end of a line must survive as well, so the
    // summary cannot be sent as it stands or trimmed.
    const SyncRoundEnd end{SyncOutcome::Notes, 1, 30, kWallStart, QStringLiteral("同期しました。\n  二行目 ")};
    const QByteArray wire = progressLine(120, 7300) + writeMessage(days) + outcomeMessage(end);
    // Fed a byte at a time, each message comes whole, once.
    SyncReportReader reader;
    std::vector<SyncReportReader::Message> messages;
    for (char byte : wire) {
        reader.feed(QByteArray(1, byte));
        // Drained after each byte: next() must give nothing for a message still incomplete,
        // without taking the wire for broken.
        while (std::optional<SyncReportReader::Message> message = reader.next())
            messages.push_back(*message);
    }
    QVERIFY(!reader.broken());
    QCOMPARE(messages.size(), size_t(3));
    QCOMPARE(int(messages[0].kind), int(SyncReportReader::Message::Kind::Progress));
    QCOMPARE(messages[0].done, 120);
    QCOMPARE(messages[0].total, 7300);
    QCOMPARE(int(messages[1].kind), int(SyncReportReader::Message::Kind::Write));
    QCOMPARE(messages[1].writes.size(), size_t(2));
    for (size_t i = 0; i < days.size(); ++i) {
        QCOMPARE(messages[1].writes[i].date, days[i].date);
        QCOMPARE(messages[1].writes[i].before, days[i].before);
        QCOMPARE(messages[1].writes[i].after, days[i].after);
    }
    QCOMPARE(int(messages[2].kind), int(SyncReportReader::Message::Kind::Outcome));
    const SyncRoundEnd& got = messages[2].end;
    QCOMPARE(int(got.outcome), int(end.outcome));
    QCOMPARE(got.exitCode, 1);
    QCOMPARE(got.retryAfter, 30);
    QCOMPARE(got.lastSuccess, kWallStart);
    QCOMPARE(got.summary, end.summary);
    // A value added to SyncOutcome has to be added to this list by hand to be checked.
    for (SyncOutcome outcome : {SyncOutcome::Done, SyncOutcome::Notes, SyncOutcome::Passing, SyncOutcome::NoPassword,
                                SyncOutcome::Login, SyncOutcome::Certificate, SyncOutcome::CalendarGone,
                                SyncOutcome::Guard, SyncOutcome::Busy, SyncOutcome::Failed})
        QCOMPARE(int(*outcomeFromName(outcomeName(outcome))), int(outcome));
}

// Each row is a complete line or header, so the reader must refuse it at once and cannot wait for
// more bytes.
void SyncScheduleTest::wireRefusesWhatIsNoMessage_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("a stray line") << QByteArray("hello\n");
    QTest::newRow("a negative count") << QByteArray("progress -1 5\n");
    QTest::newRow("an unknown outcome") << QByteArray("outcome fine 0 0 0 0\n");
    QTest::newRow("an exit status past 2") << QByteArray("outcome done 7 0 0 0\n");
    QTest::newRow("a day that is none") << QByteArray("write 1\nday 20240230 0 0\n");
    // Refused on the size alone: none of the announced bytes follow, and a reader that waited for
    // them would not count as broken.
    QTest::newRow("a record larger than any day") << QByteArray("write 1\nday 20240101 99999999 0\n");
    QTest::newRow("a count with a sign") << QByteArray("write +1\n");
}

void SyncScheduleTest::wireRefusesWhatIsNoMessage()
{
    QFETCH(QByteArray, wire);
    SyncReportReader reader;
    // The good progress line after the bad input would come out of a reader that merely skipped
    // what it could not read. After a refusal there is no telling where the next message starts.
    reader.feed(wire + progressLine(1, 2));
    QVERIFY(!reader.next());
    QVERIFY(reader.broken());
    // Nothing after it is read as a message either.
    QVERIFY(!reader.next());
}

void SyncScheduleTest::answersCarryAnyReason()
{
    // The space in the path, the newline in the reason and a literal "%20" would each be damaged
    // by an answer that is not escaped, or is unescaped once too often.
    const SyncDayAnswer failed{SyncDayAnswer::Kind::Failed, QStringLiteral("/tmp/a b/user/20240105"),
                               QStringLiteral("デバイスに空き領域がありません\nもう一行 %20")};
    const QByteArray line = answerLine(failed);
    // The only newline is the one ending the line; the one inside the reason must not show, or the
    // other side would read two answers.
    QCOMPARE(line.count('\n'), 1);
    QVERIFY(line.endsWith('\n'));
    const std::optional<SyncDayAnswer> back = answerFromLine(line.chopped(1));
    QVERIFY(back);
    QCOMPARE(int(back->kind), int(SyncDayAnswer::Kind::Failed));
    QCOMPARE(back->path, failed.path);
    QCOMPARE(back->reason, failed.reason);
    QCOMPARE(int(answerFromLine("written")->kind), int(SyncDayAnswer::Kind::Written));
    QCOMPARE(int(answerFromLine("changed")->kind), int(SyncDayAnswer::Kind::Changed));
    // The words must match exactly; a trailing space is enough for a refusal.
    QVERIFY(!answerFromLine("written "));
    QVERIFY(!answerFromLine("ok"));
}

QTEST_GUILESS_MAIN(SyncScheduleTest)
#include "tst_syncschedule.moc"
