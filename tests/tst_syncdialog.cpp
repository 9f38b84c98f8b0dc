// The sync dialog 「同期の設定…」 of the settings menu, driven at the window
// against real calendar servers started here on 127.0.0.1 (Radicale with a
// password file, and with TLS on a self-signed certificate; Xandikos) and
// stopped by their process ids; and the dialog's rules and the answer lines
// it reads, without a server.

#include "CalendarServers.h"
#include "WindowFixture.h"

#include "app/SyncRounds.h"
#include "app/SyncSetupDialog.h"
#include "shellrules/SyncAccountFile.h"
#include "shellrules/SyncAnswer.h"
#include "shellrules/SyncSetupRules.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>

#include <map>

namespace {

const QDateTime kAt(QDate(2024, 1, 10), QTime(9, 0));
const QString kSyncProgram = QStringLiteral(ZZ_SYNC_PROGRAM);
const QString kFingerprint = QStringLiteral("00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:"
                                            "F0:E1:D2:C3:B4:A5:96:87:78:69:5A:4B:3C:2D:1E:0F");

// Every file under `root` and its bytes.
std::map<QString, QByteArray> filesUnder(const QString& root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = bytesOf(path);
    }
    return files;
}

// The sync program run by the test itself, as a command line user runs it.
Ran syncProgram(const QString& programDir, const QStringList& arguments, const QString& password = kPassword)
{
    return runProcess(kSyncProgram, QStringList{programDir} + arguments, password.toUtf8() + "\n");
}

QStringList calendarNames(const QString& address)
{
    QTemporaryDir elsewhere;
    const Ran ran = syncProgram(elsewhere.path(), {"--sync-discover", address, "--user", kUser, "--password-stdin"});
    QStringList names;
    for (const SyncAnswerCalendar& calendar : readSyncAnswer(ran.status, ran.out.toUtf8()).calendars)
        names << calendar.name;
    names.sort();
    return names;
}

} // namespace

class SyncDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formRules_data();
    void formRules();
    void newCalendarRules_data();
    void newCalendarRules();
    void answerLines_data();
    void answerLines();
    void discoveryViews_data();
    void discoveryViews();
    void pickACalendar();
    void makeACalendar();
    void certificateTrustedOnlyWhenAsked();
    void discoveryNeverBlocksAndStops();
    void forgetTouchesNoEntry();
    void roundThatFindsTheAccountGoneTellsNothing();
    void aSyncProgramThatCannotRunIsTold();
    void aStoppedRunAnswersNothingLater();

private:
    // The window on a program directory of its own, the dialog opened from 設定.
    struct Window {
        ProgramDir dir;
        std::unique_ptr<FormHarness> harness;
        QPointer<SyncSetupDialog> dialog;
        std::vector<SyncAccountChange> changes;
    };
    void open(Window& window, const QString& program = kSyncProgram);
    void fillIn(SyncSetupDialog& dialog, const QString& address, const QString& password = kPassword);
    // Clicks 「カレンダーを探す」 and waits for the answer.
    void find(SyncSetupDialog& dialog);
};

void SyncDialogTest::initTestCase()
{
    // No keyring in this session: the password comes back to keep for the run.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void SyncDialogTest::open(Window& window, const QString& program)
{
    window.harness = std::make_unique<FormHarness>(window.dir.path(), kAt, QString(), program);
    MainForm& form = window.harness->load();
    QObject::connect(&form.settingsMenu(), &SettingsMenu::syncAccountChanged, &form,
                     [&window](const SyncAccountChange& change) { window.changes.push_back(change); });
    QVERIFY(!form.settingsMenu().syncSetup->text().isEmpty());
    QCOMPARE(form.settingsMenu().syncSetup->text(), QStringLiteral("同期の設定…"));
    QVERIFY(form.settingsMenu().sett->actions().contains(form.settingsMenu().syncSetup));
    form.settingsMenu().syncSetup->trigger();
    window.dialog = form.findChild<SyncSetupDialog*>(QStringLiteral("syncSetupDialog"));
    QVERIFY(window.dialog);
    QTRY_VERIFY(window.dialog->isVisible());
}

void SyncDialogTest::fillIn(SyncSetupDialog& dialog, const QString& address, const QString& password)
{
    for (auto [field, text] : {std::pair{dialog.serverAddress, address}, std::pair{dialog.userName, kUser},
                               std::pair{dialog.password, password}}) {
        field->clear();
        QTest::keyClicks(field, text);
    }
}

void SyncDialogTest::find(SyncSetupDialog& dialog)
{
    QTest::mouseClick(dialog.findCalendars, Qt::LeftButton);
    QVERIFY(dialog.stopRun->isVisible()); // busy, the window's loop running meanwhile
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.stopRun->isVisible(), 20000);
}

void SyncDialogTest::formRules_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("refusal"); // a part of the text; empty: accepted
    QTest::newRow("https") << "https://cal.example.com/dav/" << "alice" << "pw" << "";
    QTest::newRow("bare host, taken as https") << "cal.example.com" << "alice" << "pw" << "";
    QTest::newRow("http to loopback") << "http://127.0.0.1:5232/" << "alice" << "pw" << "";
    QTest::newRow("http to another loopback address") << "http://127.8.9.10/" << "alice" << "pw" << "";
    QTest::newRow("http to ::1") << "http://[::1]:8000/" << "alice" << "pw" << "";
    QTest::newRow("http to localhost") << "http://localhost:5232" << "alice" << "pw" << "";
    QTest::newRow("spaces around") << "  https://cal.example.com  " << "alice" << "pw" << "";
    QTest::newRow("no address") << "  " << "alice" << "pw" << "アドレスを入れて";
    QTest::newRow("http elsewhere") << "http://cal.example.com/" << "alice" << "pw" << "https で始まる";
    QTest::newRow("http to a private network") << "http://192.168.1.2/" << "alice" << "pw" << "https で始まる";
    QTest::newRow("http to a host named like loopback") << "http://127.0.0.1.example.com/" << "alice" << "pw"
                                                        << "https で始まる";
    QTest::newRow("another scheme") << "ftp://127.0.0.1/" << "alice" << "pw" << "https で始まる";
    QTest::newRow("not an address") << "https://exa mple.com" << "alice" << "pw" << "https で始まる";
    QTest::newRow("no user") << "https://cal.example.com" << " " << "pw" << "ユーザー名を入れて";
    QTest::newRow("no password") << "https://cal.example.com" << "alice" << "" << "パスワードを入れて";
    QTest::newRow("a line break in the password") << "https://cal.example.com" << "alice" << "a\nb" << "改行";
    QTest::newRow("a carriage return in the password") << "https://cal.example.com" << "alice" << "a\rb" << "改行";
    QTest::newRow("spaces are a password") << "https://cal.example.com" << "alice" << "  " << "";
}

void SyncDialogTest::formRules()
{
    QFETCH(QString, address);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, refusal);
    const QString problem = syncFormProblem(address, user, password);
    if (refusal.isEmpty())
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    else
        QVERIFY2(problem.contains(refusal), qPrintable(problem));
}

void SyncDialogTest::newCalendarRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a new name") << "予定表" << "";
    QTest::newRow("empty") << "  " << "名前を入れて";
    QTest::newRow("a display name found") << "仕事" << "もうあります";
    QTest::newRow("the display name with spaces") << " 仕事 " << "もうあります";
    QTest::newRow("the last segment of one without a name") << "plain" << "もうあります";
    QTest::newRow("the last segment of a named one") << "work-1" << "もうあります";
}

void SyncDialogTest::newCalendarRules()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    const std::vector<SyncAnswerCalendar> found{{"/alice/work-1/", "仕事"}, {"/alice/plain/", ""}};
    const QString problem = newCalendarProblem(name, found);
    if (refusal.isEmpty())
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    else
        QVERIFY2(problem.contains(refusal), qPrintable(problem));
}

void SyncDialogTest::answerLines_data()
{
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("calendars");
    const QByteArray found = syncAnswerLine({"server", "https://h"}) + syncAnswerLine({"home", "/a/"}) +
                             syncAnswerLine({"calendar", "/a/b/", "名前"});
    QTest::newRow("found") << 0 << found << int(SyncAnswerKind::Done) << 1;
    QTest::newRow("found, with the toolkit's warnings among the lines")
        << 0 << "qt.network.ssl: warning\n" + found << int(SyncAnswerKind::Done) << 1;
    QTest::newRow("certificate") << 2 << syncAnswerLine({"certificate", "AB:CD"}) << int(SyncAnswerKind::Certificate)
                                 << 0;
    QTest::newRow("login") << 2 << syncAnswerLine({"login", "x"}) << int(SyncAnswerKind::Login) << 0;
    QTest::newRow("unreachable") << 2 << syncAnswerLine({"unreachable", "x"}) << int(SyncAnswerKind::Unreachable) << 0;
    QTest::newRow("failed") << 2 << syncAnswerLine({"failed", "x"}) << int(SyncAnswerKind::Failed) << 0;
    QTest::newRow("refused, yet exit 0") << 0 << found + syncAnswerLine({"login", "x"}) << int(SyncAnswerKind::Failed)
                                         << 0;
    QTest::newRow("exit 2 without a reason") << 2 << found << int(SyncAnswerKind::Failed) << 0;
    QTest::newRow("killed") << -1 << QByteArray() << int(SyncAnswerKind::Failed) << 0;
    QTest::newRow("nothing said") << 0 << QByteArray() << int(SyncAnswerKind::Failed) << 0;
}

void SyncDialogTest::answerLines()
{
    QFETCH(int, exitStatus);
    QFETCH(QByteArray, output);
    QFETCH(int, kind);
    QFETCH(int, calendars);
    const SyncAnswer answer = readSyncAnswer(exitStatus, output);
    QCOMPARE(int(answer.kind), kind);
    QCOMPARE(int(answer.calendars.size()), calendars);
    if (kind == int(SyncAnswerKind::Failed))
        QVERIFY(!answer.text.isEmpty()); // always something to show

    // Whatever a field holds comes back as it was.
    const QString odd = QStringLiteral("a\tb\\nc\nd\r\\ %41 予定");
    const SyncAnswer back =
        readSyncAnswer(0, syncAnswerLine({"server", "https://h"}) + syncAnswerLine({"calendar", "/p/", odd}));
    QCOMPARE(back.calendars.at(0).name, odd);
}

void SyncDialogTest::discoveryViews_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("offer");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<QString>("shown"); // a part of the status line
    const QByteArray server = syncAnswerLine({"server", "https://h"}) + syncAnswerLine({"home", "/a/"});
    QTest::newRow("two calendars") << server + syncAnswerLine({"calendar", "/a/b/", "B"}) +
                                          syncAnswerLine({"calendar", "/a/c/", ""})
                                   << true << false << "2 つ見つかりました";
    QTest::newRow("none yet") << server << true << false << "新しいカレンダーを作って";
    QTest::newRow("certificate") << syncAnswerLine({"certificate", kFingerprint}) << false << true << "信頼されていません";
    QTest::newRow("login") << syncAnswerLine({"login", "x"}) << false << false << "受け付けられませんでした";
    QTest::newRow("unreachable") << syncAnswerLine({"unreachable", "Connection refused"}) << false << false
                                 << "Connection refused";
    QTest::newRow("failed, as the sync program said") << syncAnswerLine({"failed", "ほかの同期が"}) << false << false
                                                      << "ほかの同期が";
}

void SyncDialogTest::discoveryViews()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, offer);
    QFETCH(bool, ask);
    QFETCH(QString, shown);
    const SyncAnswer answer = readSyncAnswer(offer ? 0 : 2, lines);
    const DiscoveryView view = discoveryView(answer);
    QCOMPARE(view.offerCalendars, offer);
    QCOMPARE(view.askCertificate, ask);
    QVERIFY2(view.status.contains(shown), qPrintable(view.status));
    QCOMPARE(view.calendars.size(), answer.calendars.size());
    if (ask) // the whole fingerprint, in two halves
        QVERIFY2(view.certificateText.contains(kFingerprint.left(47) + QStringLiteral(":\n") + kFingerprint.mid(48)),
                 qPrintable(view.certificateText));
}

void SyncDialogTest::pickACalendar()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    QTemporaryDir elsewhere; // another computer made two calendars
    for (const char* name : {"仕事", "家"})
        QCOMPARE(syncProgram(elsewhere.path(), {"--sync-setup", server.base(), "--user", kUser, "--calendar", name,
                                                "--password-stdin"})
                     .status,
                 0);
    Window window;
    open(window);
    SyncSetupDialog& dialog = *window.dialog;
    QVERIFY(!dialog.forgetSync->isEnabled()); // nothing set up
    QVERIFY(!dialog.okButton->isEnabled());

    // A refused form asks nothing.
    fillIn(dialog, QStringLiteral("http://cal.example.com"));
    QTest::mouseClick(dialog.findCalendars, Qt::LeftButton);
    QVERIFY(!dialog.stopRun->isVisible());
    QVERIFY(dialog.syncStatus->text().contains(QStringLiteral("https で始まる")));

    fillIn(dialog, server.base(), QStringLiteral("wrong"));
    find(dialog);
    QVERIFY2(dialog.syncStatus->text().contains(QStringLiteral("受け付けられませんでした")), qPrintable(dialog.syncStatus->text()));
    QVERIFY(!dialog.okButton->isEnabled());

    fillIn(dialog, server.base());
    find(dialog);
    QCOMPARE(dialog.calendarList->count(), 3);
    QStringList rows;
    for (int i = 0; i < 3; ++i)
        rows << dialog.calendarList->item(i)->text();
    QVERIFY2(rows.filter(QStringLiteral("仕事（/alice/")).size() == 1, qPrintable(rows.join('|')));
    QCOMPARE(rows.last(), QStringLiteral("新しいカレンダーを作る"));
    QVERIFY(!dialog.newCalendarName->isEnabled());
    dialog.calendarList->setCurrentRow(int(rows.indexOf(rows.filter(QStringLiteral("仕事")).first())));
    QVERIFY(dialog.okButton->isEnabled());
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.dialog.isNull() || !window.dialog->isVisible(), 20000);

    const std::optional<SyncAccount> account = readSyncAccount(window.dir.path());
    QVERIFY(account);
    QCOMPARE(account->server, server.base());
    QCOMPARE(account->user, kUser);
    QCOMPARE(account->calendarName, QStringLiteral("仕事"));
    QVERIFY(account->calendar.startsWith(QStringLiteral("/alice/")));
    QCOMPARE(calendarNames(server.base()), (QStringList{"仕事", "家"})); // none made
    QCOMPARE(window.changes.size(), size_t(1));
    QCOMPARE(int(window.changes[0].kind), int(SyncAccountChange::Kind::SetUp));
    QCOMPARE(window.changes[0].passwordForThisRun, std::optional<QString>(kPassword));
    QCOMPARE(window.harness->services.messages.size(), 1);
    QVERIFY(window.harness->services.messages[0].text.contains(QStringLiteral("同期の設定をしました")));
    // The password is nowhere in the program directory.
    for (const auto& [path, bytes] : filesUnder(window.dir.path()))
        QVERIFY2(!bytes.contains(kPassword.toUtf8()), qPrintable(path));
}

void SyncDialogTest::makeACalendar()
{
    DavServer server(DavServer::Kind::Xandikos);
    QVERIFY(server.start());
    Window window;
    open(window);
    SyncSetupDialog& dialog = *window.dialog;
    fillIn(dialog, server.base());
    find(dialog);
    QCOMPARE(dialog.calendarList->count(), 2); // Xandikos's own, and a new one
    dialog.calendarList->setCurrentRow(1);
    QVERIFY(dialog.newCalendarName->isEnabled());
    // A name the server has: picked from the list, not made again.
    dialog.newCalendarName->clear();
    QTest::keyClicks(dialog.newCalendarName, QStringLiteral("calendar"));
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QVERIFY(!dialog.stopRun->isVisible());
    QVERIFY(dialog.syncStatus->text().contains(QStringLiteral("もうあります")));
    dialog.newCalendarName->setText(QStringLiteral("予定表")); // typed through an input method
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.dialog.isNull() || !window.dialog->isVisible(), 20000);
    QCOMPARE(calendarNames(server.base()), (QStringList{"calendar", "予定表"}));
    const std::optional<SyncAccount> account = readSyncAccount(window.dir.path());
    QVERIFY(account);
    QCOMPARE(account->calendarName, QStringLiteral("予定表"));
    QCOMPARE(window.changes.size(), size_t(1));
}

void SyncDialogTest::certificateTrustedOnlyWhenAsked()
{
    DavServer server(DavServer::Kind::RadicaleTls);
    QVERIFY(server.start());
    const QString fingerprint = server.fingerprint();
    Window window;
    open(window);
    SyncSetupDialog& dialog = *window.dialog;
    fillIn(dialog, server.base().mid(QStringLiteral("https://").size())); // a bare host name and port
    find(dialog);
    QVERIFY(dialog.certificatePrompt->isVisible());
    QVERIFY2(dialog.certificateText->text().remove(QLatin1Char('\n')).contains(fingerprint), qPrintable(dialog.certificateText->text()));
    QCOMPARE(dialog.trustCertificate->text(), QStringLiteral("この証明書を信頼する"));
    QCOMPARE(dialog.refuseCertificate->text(), QStringLiteral("中止"));
    QVERIFY(!dialog.okButton->isEnabled());
    // 中止: nothing trusted, nothing written.
    QTest::mouseClick(dialog.refuseCertificate, Qt::LeftButton);
    QVERIFY(!dialog.certificatePrompt->isVisible());
    QCOMPARE(dialog.calendarList->count(), 0);
    QVERIFY(!QFile::exists(window.dir.file(QStringLiteral("sync.ini"))));
    // Asked again, and trusted.
    find(dialog);
    QVERIFY(dialog.certificatePrompt->isVisible());
    QTest::mouseClick(dialog.trustCertificate, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.stopRun->isVisible(), 20000);
    QVERIFY(!dialog.certificatePrompt->isVisible());
    QCOMPARE(dialog.calendarList->count(), 1); // none yet: a new one
    QVERIFY(dialog.newCalendarName->isEnabled());
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.dialog.isNull() || !window.dialog->isVisible(), 20000);
    const std::optional<SyncAccount> account = readSyncAccount(window.dir.path());
    QVERIFY(account);
    QCOMPARE(account->certificate, fingerprint);
    QCOMPARE(account->calendarName, QStringLiteral("ZIzidoza"));

    // Opened again: the certificate trusted for this server stays trusted...
    window.harness->form->settingsMenu().syncSetup->trigger();
    QPointer<SyncSetupDialog> again = window.harness->form->findChild<SyncSetupDialog*>(QStringLiteral("syncSetupDialog"));
    QVERIFY(again);
    QCOMPARE(again->serverAddress->text(), server.base());
    QTest::keyClicks(again->password, kPassword);
    find(*again);
    QVERIFY(!again->certificatePrompt->isVisible());
    QCOMPARE(again->calendarList->count(), 2);
    // ... until the address is edited.
    QTest::keyClick(again->serverAddress, Qt::Key_End);
    QTest::keyClick(again->serverAddress, Qt::Key_Slash);
    find(*again);
    QVERIFY(again->certificatePrompt->isVisible());
}

void SyncDialogTest::discoveryNeverBlocksAndStops()
{
    // A server that takes the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    Window window;
    open(window);
    SyncSetupDialog& dialog = *window.dialog;
    fillIn(dialog, QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    QTest::mouseClick(dialog.findCalendars, Qt::LeftButton);
    QVERIFY(dialog.stopRun->isVisible());
    QVERIFY(!dialog.findCalendars->isEnabled());
    QVERIFY(!dialog.serverAddress->isEnabled());
    QVERIFY(!dialog.okButton->isEnabled());
    // The window goes on: its event loop serves the connection meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 10000);
    QTcpSocket* asking = silent.nextPendingConnection();
    // The sync program asks with the password on its standard input, never on its command line.
    QStringList commandLines;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        QFile cmdline(processes.next() + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray line = cmdline.readAll();
            if (line.contains("--sync-discover") && line.contains(window.dir.path().toUtf8()))
                commandLines << QString::fromUtf8(line).replace(QChar(0), QLatin1Char(' '));
        }
    }
    QCOMPARE(commandLines.size(), 1);
    QVERIFY2(!commandLines[0].contains(kPassword), qPrintable(commandLines[0]));
    QTest::mouseClick(dialog.stopRun, Qt::LeftButton);
    // The sync program is gone, and its connection with it.
    QTRY_VERIFY_WITH_TIMEOUT(asking->state() == QAbstractSocket::UnconnectedState, 5000);
    QVERIFY(!dialog.stopRun->isVisible());
    QVERIFY(dialog.findCalendars->isEnabled());
    QCOMPARE(dialog.syncStatus->text(), QStringLiteral("中止しました。"));
    QTest::qWait(200); // a stopped run tells nothing afterwards
    QCOMPARE(dialog.syncStatus->text(), QStringLiteral("中止しました。"));
    QVERIFY(window.changes.empty());
}

void SyncDialogTest::forgetTouchesNoEntry()
{
    DavServer server(DavServer::Kind::Radicale);
    QVERIFY(server.start());
    Window window;
    // Set up and synced from the command line: entries on both sides.
    records::DiskFileStore files;
    DayRecord day;
    day.hour[0] = QStringLiteral("9");
    day.minute[0] = QStringLiteral("0");
    day.title[0] = QStringLiteral("歯医者");
    QVERIFY(saveDay(files, window.dir.path(), {2024, 1, 12}, day));
    QCOMPARE(syncProgram(window.dir.path(), {"--sync-setup", server.base(), "--user", kUser, "--password-stdin"}).status,
             0);
    const Ran round = syncProgram(window.dir.path(), {"--sync", "--password-stdin"});
    QVERIFY2(round.status == 0, qPrintable(round.out));
    QVERIFY(QFile::exists(window.dir.file(QStringLiteral("sync.sqlite"))));

    open(window);
    const auto days = filesUnder(window.dir.file(QStringLiteral("user")));
    QVERIFY(days.count(window.dir.file(QStringLiteral("user/20240112"))));
    const auto events = filesUnder(server.storagePath());
    QVERIFY(std::any_of(events.begin(), events.end(), [](const auto& file) { return file.first.endsWith(".ics"); }));
    SyncSetupDialog& dialog = *window.dialog;
    QCOMPARE(dialog.serverAddress->text(), server.base());
    QVERIFY(dialog.forgetSync->isEnabled());
    QTest::mouseClick(dialog.forgetSync, Qt::LeftButton);
    QVERIFY(dialog.forgetPrompt->isVisible()); // asked first
    QVERIFY(QFile::exists(window.dir.file(QStringLiteral("sync.ini"))));
    QTest::mouseClick(dialog.keepSync, Qt::LeftButton); // 戻る: nothing forgotten
    QVERIFY(!dialog.forgetPrompt->isVisible());
    QVERIFY(QFile::exists(window.dir.file(QStringLiteral("sync.ini"))));
    QTest::mouseClick(dialog.forgetSync, Qt::LeftButton);
    QTest::mouseClick(dialog.confirmForget, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.dialog.isNull() || !window.dialog->isVisible(), 20000);

    QVERIFY(!QFile::exists(window.dir.file(QStringLiteral("sync.ini"))));
    QVERIFY(!QFile::exists(window.dir.file(QStringLiteral("sync.sqlite"))));
    QVERIFY(filesUnder(window.dir.file(QStringLiteral("user"))) == days);
    QVERIFY(filesUnder(server.storagePath()) == events);
    QCOMPARE(window.changes.size(), size_t(1));
    QCOMPARE(int(window.changes[0].kind), int(SyncAccountChange::Kind::Forgotten));
    QVERIFY(!window.changes[0].passwordForThisRun);
    QStringList shown;
    for (const RecordedMessage& message : window.harness->services.messages)
        shown << message.text;
    QVERIFY2(!shown.isEmpty() && shown[0].contains(QStringLiteral("予定は、ここでもサーバーでも変えていません")),
             qPrintable(shown.join(QStringLiteral(" || "))));
}

// The account forgotten (in this dialog, or with `zizidoza --sync-forget`)
// just as the window's first round starts: the round finds none. The user, who
// has just forgotten it, is not told to set one up, and no more rounds run.
void SyncDialogTest::roundThatFindsTheAccountGoneTellsNothing()
{
    ProgramDir dir;
    const QString accountFile = dir.file(QString::fromLatin1(kSyncAccountFile));
    QFile account(accountFile);
    QVERIFY(account.open(QIODevice::WriteOnly));
    account.write("[account]\nserver=http://127.0.0.1:9\nuser=alice\ncalendar=/alice/c/\n");
    account.close();
    // A sync program whose round loses the account as it starts, and ends as
    // the real one does without one.
    QTemporaryDir bin;
    const QString answer = bin.filePath(QStringLiteral("answer"));
    QVERIFY(writeBytes(answer, outcomeMessage({SyncOutcome::Failed, 2, 0, 0,
                                               QStringLiteral("同期の設定がありません。「設定」の「同期の設定…」で設定してください。")})));
    const QString program = bin.filePath(QStringLiteral("zizidoza-sync"));
    QVERIFY(writeBytes(program, "#!/bin/sh\nrm -f \"$1/" + QByteArray(kSyncAccountFile) + "\"\ncat '" +
                                    QFile::encodeName(answer) + "'\nexit 2\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    FormHarness harness(dir.path(), kAt, QString(), program);
    MainForm& form = harness.load();
    QTRY_VERIFY_WITH_TIMEOUT(form.syncRounds() && !QFile::exists(accountFile) && !form.syncRounds()->running(), 20000);
    QStringList shown;
    for (const RecordedMessage& message : harness.services.messages)
        shown << message.text;
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QStringLiteral(" || "))));
    QVERIFY(harness.services.passwordTitles.isEmpty());
    QVERIFY(!form.syncRounds()->schedule().due());
}

void SyncDialogTest::aSyncProgramThatCannotRunIsTold()
{
    QTemporaryDir nowhere;
    Window window;
    open(window, nowhere.filePath(QStringLiteral("zizidoza-sync")));
    SyncSetupDialog& dialog = *window.dialog;
    fillIn(dialog, QStringLiteral("https://cal.example.com"));
    QTest::mouseClick(dialog.findCalendars, Qt::LeftButton);
    QTRY_VERIFY(!dialog.stopRun->isVisible());
    QVERIFY2(dialog.syncStatus->text().contains(QStringLiteral("同期のプログラム")), qPrintable(dialog.syncStatus->text()));
    QVERIFY(dialog.findCalendars->isEnabled());
    QCOMPARE(dialog.calendarList->count(), 0);
}

// A run stopped with 「中止」 has no say in what follows: the answer of the
// next run goes to the step that started it, not to the stopped one.
void SyncDialogTest::aStoppedRunAnswersNothingLater()
{
    // A stand-in sync program: its forget takes long; it finds one calendar.
    QTemporaryDir bin;
    const QString program = bin.filePath(QStringLiteral("zizidoza-sync"));
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "case \" $* \" in\n"
                     "*\" --sync-forget \"*) exec sleep 30;;\n"
                     "*\" --sync-discover \"*) IFS= read -r password\n"
                     "  printf 'server\\thttp://127.0.0.1:9\\ncalendar\\t/alice/c/\\tC\\n'; exit 0;;\n"
                     "esac\n"
                     "exit 2\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    Window window;
    const QString accountFile = window.dir.file(QString::fromLatin1(kSyncAccountFile));
    {
        QFile account(accountFile);
        QVERIFY(account.open(QIODevice::WriteOnly));
        account.write("[account]\nserver=http://127.0.0.1:9\nuser=alice\ncalendar=/alice/c/\n");
    }
    open(window, program);
    SyncSetupDialog& dialog = *window.dialog;

    // 「同期をやめる」, confirmed, then stopped.
    QTest::mouseClick(dialog.forgetSync, Qt::LeftButton);
    QTest::mouseClick(dialog.confirmForget, Qt::LeftButton);
    QVERIFY(dialog.stopRun->isVisible());
    QTest::mouseClick(dialog.stopRun, Qt::LeftButton);
    QVERIFY(!dialog.stopRun->isVisible());

    // The calendars found are offered; nothing was forgotten.
    QTest::keyClicks(dialog.password, QStringLiteral("secret"));
    QTest::mouseClick(dialog.findCalendars, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.dialog || !window.dialog->stopRun->isVisible(), 10000);
    QVERIFY(window.dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.calendarList->count(), 2);
    QVERIFY(!dialog.change());
    QVERIFY(window.changes.empty());
    QVERIFY(QFile::exists(accountFile));
}

QTEST_MAIN(SyncDialogTest)
#include "tst_syncdialog.moc"
