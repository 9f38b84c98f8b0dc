// The window's sync rounds against Radicale, started here on 127.0.0.1 with a
// password file and stopped by its process id; python3-caldav is the other
// device. The window is the real one on the offscreen platform, its rounds the
// build's sync program; the delays are short so that nothing waits for minutes.
// There is no keyring (no session bus): the password is asked for, or handed
// in as the settings dialog does.

#include "CalendarServers.h"
#include "WindowFixture.h"

#include "app/SyncRounds.h"
#include "app/SyncSetupDialog.h"
#include "records/RecordFile.h"
#include "records/FileStore.h"
#include "schedule/DayFile.h"
#include "shellrules/SyncAccountFile.h"

#include <QDateTime>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Long enough for a python3-caldav client to ask the server a few times.
constexpr int kServerWait = 20000;

// The other device: python3-caldav on the calendar at `url`.
Ran other(const QString& url, const QStringList& arguments)
{
    return runProcess(QStringLiteral("/usr/bin/python3"),
                      QStringList{QStringLiteral(ZZ_CALDAV_CLIENT), url, kUser, kPassword} + arguments);
}

QStringList listed(const QString& url)
{
    return other(url, {QStringLiteral("list")}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Sets the account of `programDir` up with the sync program, as the settings
// dialog or `zizidoza --sync-setup` does; with no keyring, nothing keeps the password.
bool setUp(const QString& programDir, const DavServer& server)
{
    const Ran ran = runProcess(QStringLiteral(ZZ_SYNC_PROGRAM),
                               {programDir, QStringLiteral("--sync-setup"), server.base(), QStringLiteral("--user"),
                                kUser, QStringLiteral("--password-stdin")},
                               kPassword.toUtf8() + '\n');
    if (ran.status != 0)
        qWarning("%s", qPrintable(ran.out));
    return ran.status == 0;
}

// The window on `programDir`, its clock at this machine's time (the day shown
// is today), its rounds the build's sync program after short delays.
struct SyncWindow {
    explicit SyncWindow(const QString& programDir, const QString& syncProgram = QStringLiteral(ZZ_SYNC_PROGRAM))
        : clock(QDateTime::currentDateTime())
    {
        SyncDelays delays;
        delays.afterChange = 300ms;
        delays.every = 1h;
        delays.firstRetry = 1h;
        form = std::make_unique<MainForm>(MainFormSeams{programDir, &clock, &services, &files, QString(),
                                                        QStringLiteral(ZZ_CALENDAR_HELPER),
                                                        syncProgram, delays});
        form->load();
    }
    // Waits for the rounds to be made (once the window is painted), and counts their ends.
    bool roundsMade()
    {
        QElapsedTimer waited;
        waited.start();
        while (!form->syncRounds() && waited.elapsed() < 5000)
            QTest::qWait(10);
        if (!form->syncRounds())
            return false;
        QObject::connect(form->syncRounds(), &SyncRounds::roundEnded, form.get(), [this] { ++ended; });
        return true;
    }
    bool idle() const { return form->syncRounds() && !form->syncRounds()->running(); }
    QStringList shownTitles() const { return listTexts(form->dayPanel().sList); }
    int entriesOfToday() const
    {
        return form->monthView().factsOfCell(cellOfDay(*form, clock.now().date().day())).entries;
    }
    void add(const QString& hour, const QString& minute, const QString& title)
    {
        typeEntry(*form, hour, minute, title, QString());
        release(*form, QStringLiteral("Command1"));
    }

    FixedClock clock;
    RecordingServices services;
    records::DiskFileStore files;
    std::unique_ptr<MainForm> form;
    int ended = 0;
};

QString today(const QString& time)
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + time;
}

// "YYYY-MM-DD HH:MM TITLE", as the other device lists today's events.
QString listedToday(const QString& hhmm, const QString& title)
{
    return QStringLiteral("%1 %2 %3").arg(QDate::currentDate().toString(Qt::ISODate), hhmm, title);
}

bool anyContains(const QStringList& lines, const QString& part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(part); });
}

// A stand-in for the sync program, for what no server is needed for: a shell
// script that answers the window as the files beside it say. Without a
// password on its standard input it ends "no-password"; with the password
// "wrong", "login"; else it sends `write` (when given) and reads the window's
// answer, then ends "done"; run N sends `write.N` instead when there is one.
// Each run leaves its arguments, its password, "sent" once its write is out,
// and the answer it read, numbered from 1.
struct FakeSyncProgram {
    FakeSyncProgram()
    {
        QFile script(path());
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write("#!/bin/sh\n"
                     "here=$(dirname \"$0\")\n"
                     "n=$(($(cat \"$here/runs\" 2>/dev/null || echo 0) + 1))\n"
                     "echo $n > \"$here/runs\"\n"
                     "printf '%s\\n' \"$@\" > \"$here/args.$n\"\n"
                     "case \" $* \" in *\" --password-stdin \"*) IFS= read -r password;; *) cat \"$here/no-password\"; exit 2;; esac\n"
                     "printf '%s' \"$password\" > \"$here/password.$n\"\n"
                     "[ \"$password\" = wrong ] && { cat \"$here/login\"; exit 2; }\n"
                     "w=\"$here/write.$n\"; [ -f \"$w\" ] || w=\"$here/write\"\n"
                     "if [ -f \"$w\" ]; then cat \"$w\"; touch \"$here/sent.$n\"; IFS= read -r answer; printf '%s' \"$answer\" > \"$here/answer.$n\"; fi\n"
                     "cat \"$here/done\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        put(QStringLiteral("no-password"),
            outcomeMessage({SyncOutcome::NoPassword, 2, 0, 0,
                            QStringLiteral("パスワードがありません（キーリングにありません）。--password-stdin "
                                           "で渡してください。何も変えていません。")}));
        put(QStringLiteral("login"), outcomeMessage({SyncOutcome::Login, 2, 0, 0, QStringLiteral("パスワードが受け付けられませんでした")}));
        put(QStringLiteral("done"), outcomeMessage({SyncOutcome::Done, 0, 0, 0, QStringLiteral("同期しました")}));
    }
    QString path() const { return m_dir.filePath(QStringLiteral("zizidoza-sync")); }
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    // What run `n` left in `name` ("args", "password", "answer"); nullopt when nothing.
    std::optional<QString> left(const QString& name, int n) const
    {
        QFile file(m_dir.filePath(QStringLiteral("%1.%2").arg(name).arg(n)));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(file.readAll());
    }
    int runs() const
    {
        QFile file(m_dir.filePath(QStringLiteral("runs")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }

    QTemporaryDir m_dir;
};

// An account file as the setup writes it, for rounds that reach no server.
void writeAccount(const QString& programDir, const QByteArray& server = "http://127.0.0.1:9",
                  const QByteArray& user = "alice")
{
    QFile account(QDir(programDir).filePath(QString::fromLatin1(kSyncAccountFile)));
    if (account.open(QIODevice::WriteOnly))
        account.write("[account]\nserver=" + server + "\nuser=" + user + "\ncalendar=/" + user + "/c/\n");
}

} // namespace

class SyncWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void roundsBothWays();
    void changeDuringARoundIsKept();
    void wrongPasswordToldOnce();
    void commandLineRoundRunsInTheWindow();
    void reportsToTheWindowOnly();
    void nothingWithoutAnAccount();
    void roundThatCannotStartEnds();
    void commandPasswordRefusedKeepsTheWindows();
    void writesGoOnUnderTheSyncDialog();
    void passwordDeclinedAtTheWindow();
    void passwordKeptForItsAccountOnly();
    void writesOfAnEndedRoundGoNowhere();

private:
    std::unique_ptr<ProgramDir> m_dir;
};

void SyncWindowTest::initTestCase()
{
    // No keyring for the rounds: the password is the window's to give.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void SyncWindowTest::init()
{
    m_dir = std::make_unique<ProgramDir>();
}

void SyncWindowTest::cleanup()
{
    m_dir.reset();
}

void SyncWindowTest::roundsBothWays()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    QVERIFY(setUp(m_dir->path(), server));
    const QString url = server.calendarUrl();

    SyncWindow window(m_dir->path());
    window.services.nextPasswords.enqueue(kPassword);
    QVERIFY(window.roundsMade());
    // The first round found no password; asked once, the round runs with it.
    QTRY_VERIFY_WITH_TIMEOUT(window.idle() && window.form->syncRounds()->schedule().lastSuccess() > 0, kServerWait);
    QCOMPARE(window.services.passwordTitles, QStringList{QStringLiteral("同期のパスワード")});
    QVERIFY2(window.form->trayAndSkin().tipLine().startsWith(QStringLiteral("最終同期 ")) &&
                 !window.form->trayAndSkin().tipLine().contains(QStringLiteral("なし")),
             qPrintable(window.form->trayAndSkin().tipLine()));

    // An entry added in the window goes up after the change's delay, by itself.
    window.add(QStringLiteral("9"), QStringLiteral("30"), QStringLiteral("窓から"));
    QTRY_VERIFY_WITH_TIMEOUT(listed(url).contains(listedToday(QStringLiteral("09:30"), QStringLiteral("窓から"))),
                             kServerWait);

    // An event added on the other device comes into the shown day and its
    // cell's count, at 「今すぐ同期」, which ends with its summary.
    QVERIFY(other(url, {QStringLiteral("add"), QStringLiteral("there@other"), today(QStringLiteral("T100000")),
                        QStringLiteral("向こうから")})
                .status == 0);
    QTRY_VERIFY_WITH_TIMEOUT(window.idle(), kServerWait);
    window.form->settingsMenu().syncNow->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(messagesContaining(window.services, QStringLiteral("サーバーから取り込んだ予定: 1 件")) == 1,
                             kServerWait);
    QVERIFY2(anyContains(window.shownTitles(), QStringLiteral("向こうから")), qPrintable(window.shownTitles().join('|')));
    QVERIFY(anyContains(window.shownTitles(), QStringLiteral("窓から")));
    QCOMPARE(window.entriesOfToday(), 2);
    // On disk as shown.
    DayRecord onDisk;
    records::DiskFileStore files;
    const QDate date = QDate::currentDate();
    QVERIFY(loadDay(files, m_dir->path(), {date.year(), date.month(), date.day()}, onDisk));
    QCOMPARE(onDisk, window.form->dayPanel().record());
    // Nothing more was asked, nothing told but the summary.
    QCOMPARE(window.services.passwordTitles.size(), 1);
    QCOMPARE(window.services.messages.size(), 1);

    // Sync forgotten: the tray's tip no longer tells of a last round.
    SyncAccountChange forgotten;
    forgotten.kind = SyncAccountChange::Kind::Forgotten;
    emit const_cast<SettingsMenu&>(window.form->settingsMenu()).syncAccountChanged(forgotten);
    QCOMPARE(window.form->trayAndSkin().tipLine(), QString());
}

void SyncWindowTest::changeDuringARoundIsKept()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    QVERIFY(setUp(m_dir->path(), server));
    const QString url = server.calendarUrl();

    SyncWindow window(m_dir->path());
    QVERIFY(window.roundsMade());
    // No password, none given at the window: the rounds wait for one. The
    // settings dialog's result hands one in for the run.
    QTRY_VERIFY_WITH_TIMEOUT(window.services.passwordTitles.size() == 1 && window.idle(), kServerWait);
    SettingsMenu& menu = const_cast<SettingsMenu&>(window.form->settingsMenu());
    emit menu.syncAccountChanged({SyncAccountChange::Kind::SetUp, kPassword});
    QTRY_VERIFY_WITH_TIMEOUT(window.idle() && window.form->syncRounds()->schedule().lastSuccess() > 0, kServerWait);

    // The round brings the other device's event for the shown day; just
    // before its write, the user adds an entry to that day.
    QVERIFY(other(url, {QStringLiteral("add"), QStringLiteral("there@other"), today(QStringLiteral("T100000")),
                        QStringLiteral("向こう")})
                .status == 0);
    int writesSeen = 0;
    const QMetaObject::Connection meanwhile =
        connect(window.form->syncRounds(), &SyncRounds::dayWritesArrived, this, [&] {
            if (writesSeen++ == 0)
                window.add(QStringLiteral("11"), QStringLiteral("0"), QStringLiteral("その間に"));
        });
    window.form->settingsMenu().syncNow->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(messagesContaining(window.services, QStringLiteral("同期の間に変更された")) == 1,
                             kServerWait);
    QCOMPARE(writesSeen, 1);
    // The user's entry stands, in the window and on disk; the round wrote nothing over it.
    QCOMPARE(window.shownTitles().size(), 1);
    QVERIFY(anyContains(window.shownTitles(), QStringLiteral("その間に")));
    const QDate date = QDate::currentDate();
    QCOMPARE(titlesOnDisk(m_dir->path(), {date.year(), date.month(), date.day()}), QStringList{"その間に"});
    disconnect(meanwhile);

    // The next round takes both: each side ends with both entries.
    QTRY_VERIFY_WITH_TIMEOUT(window.idle(), kServerWait);
    window.form->settingsMenu().syncNow->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(window.idle() && titlesOnDisk(m_dir->path(), {date.year(), date.month(), date.day()}).size() == 2,
                             kServerWait);
    QStringList both = titlesOnDisk(m_dir->path(), {date.year(), date.month(), date.day()});
    both.sort();
    QCOMPARE(both, (QStringList{QStringLiteral("その間に"), QStringLiteral("向こう")}));
    QCOMPARE(window.shownTitles().size(), 2);
    QCOMPARE(window.entriesOfToday(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(listed(url),
                              (QStringList{listedToday(QStringLiteral("10:00"), QStringLiteral("向こう")),
                                           listedToday(QStringLiteral("11:00"), QStringLiteral("その間に"))}),
                              kServerWait);

    // 「同期をやめる」 in the dialog: a change makes no round any more.
    QTRY_VERIFY_WITH_TIMEOUT(window.idle(), kServerWait);
    emit menu.syncAccountChanged({SyncAccountChange::Kind::Forgotten, std::nullopt});
    const int ended = window.ended;
    window.add(QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("手元だけ"));
    QTest::qWait(1000);
    QCOMPARE(window.ended, ended);
}

void SyncWindowTest::wrongPasswordToldOnce()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    QVERIFY(setUp(m_dir->path(), server));
    const QString url = server.calendarUrl();

    SyncWindow window(m_dir->path());
    QVERIFY(window.roundsMade());
    QTRY_VERIFY_WITH_TIMEOUT(window.services.passwordTitles.size() == 1 && window.idle(), kServerWait);
    const QString refused = QStringLiteral("パスワードが受け付けられませんでした");
    window.form->accountChanged(QStringLiteral("not the password"));
    QTRY_VERIFY_WITH_TIMEOUT(messagesContaining(window.services, refused) == 1 && window.idle(), kServerWait);

    // Told once: a change makes no round that would be refused again.
    const int ended = window.ended;
    window.add(QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("後で送る"));
    QTest::qWait(1500);
    QCOMPARE(window.ended, ended);
    QCOMPARE(messagesContaining(window.services, refused), 1);

    // The refused password was forgotten: 「今すぐ同期」 asks again, and the round
    // with the right one sends the entry.
    window.services.nextPasswords.enqueue(kPassword);
    window.form->settingsMenu().syncNow->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(messagesContaining(window.services, QStringLiteral("サーバーへ送った予定: 1 件")) == 1,
                             kServerWait);
    QCOMPARE(window.services.passwordTitles.size(), 2);
    QCOMPARE(listed(url), QStringList{listedToday(QStringLiteral("08:00"), QStringLiteral("後で送る"))});
    QCOMPARE(messagesContaining(window.services, refused), 1);
}

void SyncWindowTest::commandLineRoundRunsInTheWindow()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    QTemporaryDir folder;
    const QString dir = folder.path();
    QDir(dir).mkpath(QStringLiteral("user/check"));
    QDir(dir).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(dir + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo built(QStringLiteral(ZZ_PROGRAM));
    for (const QString& name : {QStringLiteral("zizidoza"), QStringLiteral("zizidoza-sync"), QStringLiteral("zizidoza-calendar")})
        QVERIFY(QFile::copy(built.dir().filePath(name), dir + QLatin1Char('/') + name));
    const QString runtime = dir + QStringLiteral("/runtime");

    // The program open on the folder, set up after it started (so that its
    // own first round, which would ask for the password, does not run).
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(dir + QStringLiteral("/zizidoza"), QStringList());
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        QDir(runtime).entryList({QStringLiteral("zizidoza-*.socket")}, QDir::System | QDir::Files).size() == 1, 10000);
    const Ran setup = runProcess(dir + QStringLiteral("/zizidoza"),
                                 {QStringLiteral("--sync-setup"), server.base(), QStringLiteral("--user"), kUser,
                                  QStringLiteral("--password-stdin")},
                                 kPassword.toUtf8() + '\n', dir);
    QVERIFY2(setup.status == 0, qPrintable(setup.out));

    const QString url = server.calendarUrl();
    QVERIFY(other(url, {QStringLiteral("add"), QStringLiteral("cli@other"), QStringLiteral("20240105T090000"),
                        QStringLiteral("渡された")})
                .status == 0);
    const Ran ran = runProcess(dir + QStringLiteral("/zizidoza"), {QStringLiteral("--sync"), QStringLiteral("--password-stdin")},
                               kPassword.toUtf8() + '\n', dir);
    // The window ran the round and wrote the day; the command printed its summary.
    QVERIFY2(ran.status == 0, qPrintable(ran.out));
    QVERIFY2(ran.out.contains(QStringLiteral("サーバーから取り込んだ予定: 1 件")), qPrintable(ran.out));
    QCOMPARE(titlesOnDisk(dir, {2024, 1, 5}), QStringList{QStringLiteral("渡された")});
    QVERIFY(program.state() == QProcess::Running);

    // Again: nothing new, and the password went only through the socket.
    const Ran again = runProcess(dir + QStringLiteral("/zizidoza"), {QStringLiteral("--sync"), QStringLiteral("--password-stdin")},
                                 kPassword.toUtf8() + '\n', dir);
    QVERIFY2(again.status == 0 && again.out.contains(QStringLiteral("変わったところはありませんでした")), qPrintable(again.out));
    QDirIterator files(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.fileName().endsWith(QLatin1String("zizidoza")) || file.fileName().contains(QLatin1String("zizidoza-")) ||
            !file.open(QIODevice::ReadOnly))
            continue;
        QVERIFY2(!file.readAll().contains(kPassword.toUtf8()), qPrintable(file.fileName()));
    }

    program.terminate();
    QVERIFY(program.waitForFinished(10000));
}

// Run for the window, the sync program prints nothing but its messages: here
// the end of a round that could not start, classified, its summary inside.
void SyncWindowTest::reportsToTheWindowOnly()
{
    const Ran ran = runProcess(QStringLiteral(ZZ_SYNC_PROGRAM),
                               {m_dir->path(), QStringLiteral("--sync"), QStringLiteral("--report-to-parent")});
    QCOMPARE(ran.status, 2);
    SyncReportReader reader;
    reader.feed(ran.out.toUtf8());
    const std::optional<SyncReportReader::Message> message = reader.next();
    QVERIFY2(message && !reader.broken(), qPrintable(ran.out));
    QCOMPARE(int(message->kind), int(SyncReportReader::Message::Kind::Outcome));
    QCOMPARE(int(message->end.outcome), int(SyncOutcome::Failed));
    QCOMPARE(message->end.exitCode, 2);
    QVERIFY(message->end.summary.contains(QStringLiteral("同期の設定がありません。「設定」の「同期の設定…」")));
    QVERIFY(!reader.next());
    // With an account and no password anywhere: the window is to ask for one.
    QFile account(m_dir->file(QString::fromLatin1(kSyncAccountFile)));
    QVERIFY(account.open(QIODevice::WriteOnly));
    account.write("[account]\nserver=http://127.0.0.1:9\nuser=alice\ncalendar=/alice/c/\n");
    account.close();
    const Ran noPassword = runProcess(QStringLiteral(ZZ_SYNC_PROGRAM),
                                      {m_dir->path(), QStringLiteral("--sync"), QStringLiteral("--report-to-parent")});
    SyncReportReader second;
    second.feed(noPassword.out.toUtf8());
    const std::optional<SyncReportReader::Message> asked = second.next();
    QVERIFY2(asked && asked->kind == SyncReportReader::Message::Kind::Outcome, qPrintable(noPassword.out));
    QCOMPARE(int(asked->end.outcome), int(SyncOutcome::NoPassword));
}

// Without an account the window makes nothing of sync, before or after its
// first paint, nor when entries change; 「今すぐ同期」 says there is none.
void SyncWindowTest::nothingWithoutAnAccount()
{
    SyncWindow window(m_dir->path());
    QVERIFY(QTest::qWaitForWindowExposed(window.form.get()));
    QTest::qWait(200);
    QVERIFY(!window.form->syncRounds());
    window.add(QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("手元だけ"));
    QTest::qWait(500);
    QVERIFY(!window.form->syncRounds());
    QVERIFY(window.form->findChildren<QProcess*>().isEmpty());
    window.form->settingsMenu().syncNow->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(messagesContaining(window.services, QStringLiteral("同期の設定がありません")) == 1, 10000);
    // The window's user is pointed to the menu item, not to a command.
    QCOMPARE(messagesContaining(window.services, QStringLiteral("「設定」の「同期の設定…」で設定してください")), 1);
    QVERIFY(window.services.passwordTitles.isEmpty());
}

// A round whose program cannot even be started (here: no file descriptor
// left for its pipes) ends as one that could not run, told once, with the
// password kept for the run; the window goes on.
void SyncWindowTest::roundThatCannotStartEnds()
{
    writeAccount(m_dir->path());
    const FakeSyncProgram program;
    SyncWindow window(m_dir->path(), program.path());
    window.services.nextPasswords.enqueue(QStringLiteral("for the run"));
    QVERIFY(window.roundsMade());
    // The first round finds no password and asks; the next one runs with it.
    QTRY_VERIFY_WITH_TIMEOUT(program.runs() == 2 && window.idle(), 10000);
    const int ended = window.ended;

    // The lowest free descriptor made the limit: the pipes cannot be made.
    const int lowestFree = ::dup(0);
    QVERIFY(lowestFree >= 0);
    ::close(lowestFree);
    rlimit limit{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
    rlimit low = limit;
    low.rlim_cur = rlim_t(lowestFree);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
    window.form->settingsMenu().syncNow->trigger();
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);

    QTRY_VERIFY_WITH_TIMEOUT(window.ended == ended + 1 && window.idle(), 10000);
    QCOMPARE(messagesContaining(window.services, QStringLiteral("同期のプログラムが途中で終わりました")), 1);
    QCOMPARE(program.runs(), 2);
    // The next round runs, with the password kept.
    window.form->settingsMenu().syncNow->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(window.ended == ended + 2 && window.idle(), 10000);
    QCOMPARE(program.left(QStringLiteral("password"), 3), std::optional<QString>(QStringLiteral("for the run")));
    QCOMPARE(window.services.passwordTitles.size(), 1);
}

// `zizidoza --sync --password-stdin` with a wrong password, handed to the
// window: the command hears the refusal; the window's own password, kept for
// the run, is not the one refused, so it is kept and its rounds go on.
void SyncWindowTest::commandPasswordRefusedKeepsTheWindows()
{
    writeAccount(m_dir->path());
    const FakeSyncProgram program;
    SyncWindow window(m_dir->path(), program.path());
    window.services.nextPasswords.enqueue(QStringLiteral("the window's"));
    QVERIFY(window.roundsMade());
    QTRY_VERIFY_WITH_TIMEOUT(program.runs() == 2 && window.idle(), 10000);
    QCOMPARE(program.left(QStringLiteral("password"), 2), std::optional<QString>(QStringLiteral("the window's")));

    std::optional<SyncRoundEnd> commandEnd;
    window.form->syncForCommand(QStringLiteral("wrong"), false, [&](const SyncRoundEnd& end) { commandEnd = end; });
    QTRY_VERIFY_WITH_TIMEOUT(commandEnd && window.idle(), 10000);
    QCOMPARE(int(commandEnd->outcome), int(SyncOutcome::Login));
    QCOMPARE(program.left(QStringLiteral("password"), 3), std::optional<QString>(QStringLiteral("wrong")));

    // A change makes a round, with the window's password, asking nothing.
    window.add(QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("その後"));
    QTRY_VERIFY_WITH_TIMEOUT(program.runs() == 4 && window.idle(), 10000);
    QCOMPARE(program.left(QStringLiteral("password"), 4), std::optional<QString>(QStringLiteral("the window's")));
    QCOMPARE(window.services.passwordTitles.size(), 1);
    QVERIFY(window.services.messages.isEmpty());
}

// The sync dialog runs beside the window, and its setup and 「同期をやめる」
// wait for the folder's sync lock, which a round holds until it ends: a
// round's day writes that come while it is open are written, and the round
// ends, the dialog still open.
void SyncWindowTest::writesGoOnUnderTheSyncDialog()
{
    writeAccount(m_dir->path());
    const FakeSyncProgram program;
    SyncWindow window(m_dir->path(), program.path());
    QVERIFY(window.roundsMade());
    QTRY_VERIFY_WITH_TIMEOUT(window.services.passwordTitles.size() == 1 && window.idle(), 10000);
    DayRecord fromServer;
    fromServer.hour[0] = QStringLiteral("9");
    fromServer.minute[0] = QStringLiteral("0");
    fromServer.title[0] = QStringLiteral("サーバーから");
    program.put(QStringLiteral("write"),
                writeMessage({{QDate(2024, 1, 5), records::encode(DayRecord{}), records::encode(fromServer)}}));

    window.form->settingsMenu().syncSetup->trigger();
    QTRY_VERIFY(qobject_cast<SyncSetupDialog*>(QApplication::activeModalWidget()));
    const int ended = window.ended;
    window.form->accountChanged(QStringLiteral("for the run"));
    QTRY_VERIFY_WITH_TIMEOUT(window.ended == ended + 1 && window.idle(), 10000);
    QCOMPARE(program.left(QStringLiteral("answer"), 2), std::optional<QString>(QStringLiteral("written")));
    QCOMPARE(titlesOnDisk(m_dir->path(), {2024, 1, 5}), QStringList{QStringLiteral("サーバーから")});
    QVERIFY(qobject_cast<SyncSetupDialog*>(QApplication::activeModalWidget()));
}

// 「今すぐ同期」 without a password anywhere asks for one; declined, the
// summary says so in the window's terms, not the command line's.
void SyncWindowTest::passwordDeclinedAtTheWindow()
{
    writeAccount(m_dir->path());
    const FakeSyncProgram program;
    SyncWindow window(m_dir->path(), program.path());
    QVERIFY(window.roundsMade());
    QTRY_VERIFY_WITH_TIMEOUT(window.services.passwordTitles.size() == 1 && window.idle(), 10000);
    QVERIFY(window.services.messages.isEmpty());

    window.form->settingsMenu().syncNow->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(window.services.messages.size() == 1 && window.idle(), 10000);
    QCOMPARE(window.services.passwordTitles.size(), 2);
    QCOMPARE(window.services.messages[0].text,
             QStringLiteral("パスワードが入力されなかったため、同期しませんでした。何も変えていません。"));

    // A command handed over hears the sync program's own text, which names its option.
    std::optional<SyncRoundEnd> commandEnd;
    window.form->syncForCommand(std::nullopt, false, [&](const SyncRoundEnd& end) { commandEnd = end; });
    QTRY_VERIFY_WITH_TIMEOUT(commandEnd && window.idle(), 10000);
    QVERIFY2(commandEnd->summary.contains(QStringLiteral("--password-stdin")), qPrintable(commandEnd->summary));
    QCOMPARE(window.services.passwordTitles.size(), 2);
}

// The password kept for the run is the account's it was given for: set up
// anew meanwhile by other means (`zizidoza --sync-setup` from a shell, a setup
// stopped part way), another server or user never gets it; it is asked for.
void SyncWindowTest::passwordKeptForItsAccountOnly()
{
    writeAccount(m_dir->path());
    const FakeSyncProgram program;
    SyncWindow window(m_dir->path(), program.path());
    window.services.nextPasswords.enqueue(QStringLiteral("alice's"));
    QVERIFY(window.roundsMade());
    QTRY_VERIFY_WITH_TIMEOUT(program.runs() == 2 && window.idle(), 10000);
    QCOMPARE(program.left(QStringLiteral("password"), 2), std::optional<QString>(QStringLiteral("alice's")));

    // The same account with another calendar keeps it.
    QFile account(m_dir->file(QString::fromLatin1(kSyncAccountFile)));
    QVERIFY(account.open(QIODevice::WriteOnly));
    account.write("[account]\nserver=http://127.0.0.1:9\nuser=alice\ncalendar=/alice/other/\n");
    account.close();
    window.form->settingsMenu().syncNow->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(program.runs() == 3 && window.idle(), 10000);
    QCOMPARE(program.left(QStringLiteral("password"), 3), std::optional<QString>(QStringLiteral("alice's")));

    for (const auto& [server, user] : {std::pair<QByteArray, QByteArray>("https://elsewhere.example", "alice"),
                                       std::pair<QByteArray, QByteArray>("https://elsewhere.example", "bob")}) {
        writeAccount(m_dir->path(), server, user);
        const int runs = program.runs();
        const int asked = window.services.passwordTitles.size();
        window.form->settingsMenu().syncNow->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(program.runs() == runs + 1 && window.idle(), 10000);
        QVERIFY2(!program.left(QStringLiteral("args"), runs + 1)->contains(QStringLiteral("--password-stdin")),
                 qPrintable(*program.left(QStringLiteral("args"), runs + 1)));
        QCOMPARE(window.services.passwordTitles.size(), asked + 1);
    }
}

// A round's writes that wait under a dialog belong to that round: ended
// meanwhile (here killed), its writes are not made when the dialog closes,
// and their answers never reach the round that runs next.
void SyncWindowTest::writesOfAnEndedRoundGoNowhere()
{
    writeAccount(m_dir->path());
    const FakeSyncProgram program;
    DayRecord one, other;
    one.hour[0] = other.hour[0] = QStringLiteral("9");
    one.minute[0] = other.minute[0] = QStringLiteral("0");
    one.title[0] = QStringLiteral("止められた回から");
    other.title[0] = QStringLiteral("よそで変わった");
    program.put(QStringLiteral("write.2"),
                writeMessage({{QDate(2024, 1, 5), records::encode(DayRecord{}), records::encode(one)}}));
    // The next round read a day that is not as the window holds it: "changed".
    program.put(QStringLiteral("write.3"),
                writeMessage({{QDate(2024, 1, 6), records::encode(other), records::encode(one)}}));

    SyncWindow window(m_dir->path(), program.path());
    window.services.nextPasswords.enqueue(QStringLiteral("for the run"));
    QDialog dialog(window.form.get());
    dialog.setModal(true);
    dialog.show();
    QVERIFY(window.roundsMade());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(program.m_dir.filePath(QStringLiteral("sent.2"))), 10000);
    window.form->settingsMenu().syncNow->trigger();
    const QList<QProcess*> rounds = window.form->syncRounds()->findChildren<QProcess*>();
    QCOMPARE(rounds.size(), 1);
    rounds.front()->kill();
    QTRY_VERIFY_WITH_TIMEOUT(program.runs() == 3, 10000);
    dialog.close();

    QTRY_VERIFY_WITH_TIMEOUT(program.left(QStringLiteral("answer"), 3) && window.idle(), 10000);
    QCOMPARE(*program.left(QStringLiteral("answer"), 3), QStringLiteral("changed"));
    QVERIFY(!program.left(QStringLiteral("answer"), 2));
    QCOMPARE(titlesOnDisk(m_dir->path(), {2024, 1, 5}), QStringList{});
    QCOMPARE(titlesOnDisk(m_dir->path(), {2024, 1, 6}), QStringList{});
}

QTEST_MAIN(SyncWindowTest)
#include "tst_syncwindow.moc"
