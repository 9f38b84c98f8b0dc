// Failing disks: a write of the day file, the marks file or the settings file
// that fails (the disk full half-way through, a directory standing where the
// file goes) is reported with the file and the reason, leaves the previous file
// whole, and keeps what the user entered on screen; the day is not left. The
// favourites file is written whenever the site dialog closes. A data file that is
// there but could not be read is never written over.

#include "Clicks.h"
#include "ShellFixtures.h"

#include "widgets/ClickLabel.h"
#include "records/FileIo.h"
#include "records/RecordFile.h"
#include "schedule/DayMarks.h"
#include "shell/Favourites.h"
#include "shell/Form1.h"
#include "shell/Settings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime kStart(QDate(2000, 12, 5), QTime(8, 59));
const QString kDayFile = QStringLiteral("user/20001205");
const QString kMarksFile = QStringLiteral("user/check/200012");
const QString kSettingsFile = QStringLiteral("VAz.dat");
const QString kDiskFull = QStringLiteral("No space left on device");
const QString kDaySaveFailed = QStringLiteral("予定を保存できませんでした。");
const QString kMarksSaveFailed = QStringLiteral("印を保存できませんでした。");
const QString kSettingsSaveFailed = QStringLiteral("設定を保存できませんでした。");
const QString kFavouritesSaveFailed = QStringLiteral("お気に入りを保存できませんでした。");
const QString kFavouritesFile = QStringLiteral("user/WedSite.dat");
// A point of the site dialog's background left of every control.
const QPoint kDialogBackground(3, 100);
// Fails every write but that of an empty file: even the 74 bytes of a marks file.
constexpr qsizetype kFailAfterBytes = 10;

// The disk fills up while the guard lives.
class DiskFull {
public:
    DiskFull() { records::failWritesAfterBytesForTesting(kFailAfterBytes); }
    ~DiskFull() { records::failWritesAfterBytesForTesting(std::nullopt); }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;
};

DayRecord savedDay()
{
    DayRecord r;
    r.hour[0] = QStringLiteral("9");
    r.minute[0] = QStringLiteral("0");
    r.title[0] = QStringLiteral("朝会");
    r.content[0] = QStringLiteral("週の予定\r\n二行目");
    return r;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList listTexts(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->item(i)->text());
    return lines;
}

// Types an entry and adds it, as the user does.
void addEntryOnScreen(MainForm& form, const QString& title)
{
    form.sHour->setText(QStringLiteral("14"));
    form.sMinute->setText(QStringLiteral("15"));
    form.sTitle->setText(title);
    form.Text1->setPlainText(QStringLiteral("持ち物\n傘"));
    release(form, QStringLiteral("Command1"));
}

// The one message told of `what`, naming the file and giving a reason.
void verifyReported(const RecordingServices& services, const QString& what, const QString& path,
                    const QString& reason)
{
    QCOMPARE(services.messages.size(), 1);
    const QString text = services.messages[0].text;
    QVERIFY2(text.startsWith(what), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
}

} // namespace

class TestFailingDisk : public QObject {
    Q_OBJECT
private slots:
    void dayFailingAtTravelIsReportedAndNotLeft_data();
    void dayFailingAtTravelIsReportedAndNotLeft();
    void unreadDayInTheWayIsKept_data();
    void unreadDayInTheWayIsKept();
    void dayFailingAtExitIsReportedAndOldFileKept();
    void unchangedDayAndMarksFailingTravelSilently();
    void marksFailingAtTravelAreReportedAndMonthKept();
    void marksFailingAtExitAreReportedAndOldFileKept();
    void settingsFailingAtExitAreReportedAndOldFileKept();
    void favouritesFailingWhenTheDialogClosesAreReportedAndKept();
    void otherUnreadFilesAreKept_data();
    void otherUnreadFilesAreKept();
};

void TestFailingDisk::dayFailingAtTravelIsReportedAndNotLeft_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("month forward") << "bt2(1)";
    QTest::newRow("month back") << "bt2(0)";
    QTest::newRow("year forward") << "bt1(1)";
    QTest::newRow("another day") << "another day";
}

void TestFailingDisk::dayFailingAtTravelIsReportedAndNotLeft()
{
    QFETCH(QString, control);
    ProgramDir dir;
    QVERIFY(records::WriteRecord(dir.file(kDayFile), savedDay()).ok());
    const QByteArray before = bytesOf(dir.file(kDayFile));
    FormHarness h(dir.path(), kStart);
    MainForm& f = h.load();
    addEntryOnScreen(f, QStringLiteral("歯医者"));
    const QStringList onScreen = listTexts(f.sList);
    QCOMPARE(onScreen.size(), 2);
    const QString target = control == QLatin1String("another day") ? dayCellName(cellOfDay(f, 20)) : control;

    {
        DiskFull full;
        release(f, target);
    }
    verifyReported(h.services, kDaySaveFailed, dir.file(kDayFile), kDiskFull);
    QCOMPARE(bytesOf(dir.file(kDayFile)), before);
    QCOMPARE(f.nYear, 2000);
    QCOMPARE(f.nMonth, 12);
    QCOMPARE(f.nDay, 5);
    QCOMPARE(listTexts(f.sList), onScreen);
    QCOMPARE(f.dayRec.title[1], QStringLiteral("歯医者"));
    QCOMPARE(f.nCount, 2);

    // With room again, the same move saves the entries and leaves the day.
    release(f, target);
    QCOMPARE(h.services.messages.size(), 1);
    DayRecord written;
    QVERIFY(records::ReadRecord(dir.file(kDayFile), written).ok());
    QCOMPARE(written.title[1], QStringLiteral("歯医者"));
    QCOMPARE(written.content[1], QStringLiteral("持ち物\r\n傘"));
    QVERIFY(f.nMonth != 12 || f.nDay != 5 || f.nYear != 2000);
}

void TestFailingDisk::unreadDayInTheWayIsKept_data()
{
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<QString>("unreadFile");
    QTest::addColumn<QString>("readFailure");
    QTest::addColumn<bool>("saves");
    const QString ioError = QStringLiteral("Input/output error");
    // Another user's file, or one the disk fails to give back: a save would
    // replace it, unseen, by the entries added since.
    QTest::newRow("file that cannot be read") << "file" << kDayFile << ioError << false;
    QTest::newRow("directory") << "directory" << kDayFile << "is a directory" << false;
    // Written through, the save would create the link's target outside the
    // program directory.
    QTest::newRow("link to nowhere") << "link" << kDayFile << "No such file or directory" << false;
    // A save writes the new-form file and leaves the old-form one as it is.
    QTest::newRow("old-form file that cannot be read") << "file" << QStringLiteral("user/2000125") << ioError
                                                        << true;
}

// A day whose file is there but could not be read shows empty, as told once. What
// the user adds to it is not saved over that file: the save is refused and told,
// the day is not left, the file stays as it was, at the move and at the exit.
void TestFailingDisk::unreadDayInTheWayIsKept()
{
    QFETCH(QString, inTheWay);
    QFETCH(QString, unreadFile);
    QFETCH(QString, readFailure);
    QFETCH(bool, saves);
    ProgramDir dir;
    const QString unread = dir.file(unreadFile);
    const QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/day");
    if (inTheWay == QLatin1String("directory"))
        QVERIFY(QDir().mkpath(unread));
    else if (inTheWay == QLatin1String("link"))
        QVERIFY(QFile::link(outside, unread));
    else
        QVERIFY(records::WriteRecord(unread, savedDay()).ok());
    const QByteArray before = bytesOf(unread);
    records::failReadsOfForTesting(unread);
    const auto readsAgain = qScopeGuard([] { records::failReadsOfForTesting(std::nullopt); });

    FormHarness h(dir.path(), kStart);
    MainForm& f = h.load();
    verifyReported(h.services, QStringLiteral("予定を読み込めませんでした。"), unread, readFailure);
    QCOMPARE(f.sList->count(), 0);
    h.services.messages.clear();

    addEntryOnScreen(f, QStringLiteral("歯医者"));
    release(f, QStringLiteral("bt2(1)"));
    if (saves) {
        QCOMPARE(h.services.messages.size(), 0);
        QCOMPARE(f.nMonth, 1);
        DayRecord written;
        QVERIFY(records::ReadRecord(dir.file(kDayFile), written).ok());
        QCOMPARE(written.title[0], QStringLiteral("歯医者"));
        QCOMPARE(bytesOf(unread), before);
        return;
    }
    verifyReported(h.services, kDaySaveFailed, unread, QStringLiteral("読み込めなかったファイルは上書きしません"));
    QCOMPARE(f.nMonth, 12);
    QCOMPARE(f.nDay, 5);
    QCOMPARE(listTexts(f.sList).size(), 1);
    QCOMPARE(f.dayRec.title[0], QStringLiteral("歯医者"));
    QCOMPARE(bytesOf(unread), before);
    QCOMPARE(QFileInfo(unread).isDir(), inTheWay == QLatin1String("directory"));

    h.services.messages.clear();
    f.close();
    QCOMPARE(messagesContaining(h.services, kDaySaveFailed), 1);
    QCOMPARE(bytesOf(unread), before);
    QCOMPARE(QFileInfo(unread).isDir(), inTheWay == QLatin1String("directory"));
    QCOMPARE(QFileInfo(unread).isSymLink(), inTheWay == QLatin1String("link"));
    QVERIFY(!QFileInfo::exists(outside));
    QCOMPARE(h.services.ended, 1);
}

void TestFailingDisk::dayFailingAtExitIsReportedAndOldFileKept()
{
    ProgramDir dir;
    QVERIFY(records::WriteRecord(dir.file(kDayFile), savedDay()).ok());
    const QByteArray before = bytesOf(dir.file(kDayFile));
    FormHarness h(dir.path(), kStart);
    MainForm& f = h.load();
    addEntryOnScreen(f, QStringLiteral("歯医者"));
    // Only the day file fails: the marks and settings files are short enough.
    records::failWritesAfterBytesForTesting(before.size());
    f.close();
    records::failWritesAfterBytesForTesting(std::nullopt);

    QCOMPARE(messagesContaining(h.services, kDaySaveFailed), 1);
    QCOMPARE(fileFailureMessages(h.services), 1);
    QVERIFY(h.services.messages[0].text.contains(QDir::toNativeSeparators(dir.file(kDayFile))));
    QVERIFY(h.services.messages[0].text.contains(kDiskFull));
    QCOMPARE(bytesOf(dir.file(kDayFile)), before);
    QCOMPARE(h.services.ended, 1);
}

// Decision: a day unchanged since it was read loses nothing when its save fails.
void TestFailingDisk::unchangedDayAndMarksFailingTravelSilently()
{
    ProgramDir dir;
    QVERIFY(records::WriteRecord(dir.file(kDayFile), savedDay()).ok());
    const QByteArray before = bytesOf(dir.file(kDayFile));
    FormHarness h(dir.path(), kStart);
    MainForm& f = h.load();
    {
        DiskFull full;
        release(f, QStringLiteral("bt2(1)"));
    }
    QVERIFY(h.services.messages.isEmpty());
    QCOMPARE(f.nMonth, 1);
    QCOMPARE(f.nYear, 2001);
    QCOMPARE(bytesOf(dir.file(kDayFile)), before);
}

void TestFailingDisk::marksFailingAtTravelAreReportedAndMonthKept()
{
    ProgramDir dir;
    DayMarks saved{};
    saved[10] = kMarked;
    QVERIFY(records::WriteRecord(dir.file(kMarksFile), saved).ok());
    const QByteArray before = bytesOf(dir.file(kMarksFile));
    FormHarness h(dir.path(), kStart);
    MainForm& f = h.load();
    const int cell = cellOfDay(f, 20);
    release(f, dayCellName(cell), Qt::RightButton);
    QVERIFY(f.lblDay[cell]->autoFillBackground());

    {
        DiskFull full;
        release(f, QStringLiteral("bt2(1)"));
    }
    verifyReported(h.services, kMarksSaveFailed, dir.file(kMarksFile), kDiskFull);
    QCOMPARE(bytesOf(dir.file(kMarksFile)), before);
    QCOMPARE(f.nMonth, 12);
    QVERIFY(f.lblDay[cell]->autoFillBackground());
    QVERIFY(f.lblDay[10]->autoFillBackground());

    release(f, QStringLiteral("bt2(1)"));
    QCOMPARE(f.nMonth, 1);
    DayMarks written{};
    QVERIFY(records::ReadRecord(dir.file(kMarksFile), written).ok());
    QCOMPARE(written[cell], kMarked);
    QCOMPARE(written[10], kMarked);
}

void TestFailingDisk::marksFailingAtExitAreReportedAndOldFileKept()
{
    ProgramDir dir;
    DayMarks saved{};
    saved[10] = kMarked;
    QVERIFY(records::WriteRecord(dir.file(kMarksFile), saved).ok());
    const QByteArray before = bytesOf(dir.file(kMarksFile));
    FormHarness h(dir.path(), kStart);
    MainForm& f = h.load();
    release(f, dayCellName(10), Qt::RightButton);
    {
        DiskFull full;
        f.close();
    }
    QCOMPARE(messagesContaining(h.services, kMarksSaveFailed), 1);
    QVERIFY(h.services.messages.constFirst().text.contains(QDir::toNativeSeparators(dir.file(kMarksFile))) ||
            h.services.messages.constLast().text.contains(QDir::toNativeSeparators(dir.file(kMarksFile))));
    QCOMPARE(bytesOf(dir.file(kMarksFile)), before);
    QCOMPARE(h.services.ended, 1);
}

void TestFailingDisk::settingsFailingAtExitAreReportedAndOldFileKept()
{
    ProgramDir dir;
    SettingsRecord saved;
    saved.notifyOnTime = kFlagOn;
    saved.lastYear = 2000;
    saved.lastMonth = 12;
    saved.lastDay = 4;
    QVERIFY(records::WriteRecord(dir.file(kSettingsFile), saved).ok());
    const QByteArray before = bytesOf(dir.file(kSettingsFile));
    FormHarness h(dir.path(), kStart);
    MainForm& f = h.load();
    f.findChild<QAction*>(QStringLiteral("check3"))->trigger();
    QCOMPARE(f.settings.deletePrevDay, kFlagOn);
    {
        DiskFull full;
        f.close();
    }
    QCOMPARE(messagesContaining(h.services, kSettingsSaveFailed), 1);
    QCOMPARE(fileFailureMessages(h.services), 1);
    const QString text = h.services.messages.constFirst().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(dir.file(kSettingsFile))), qPrintable(text));
    QVERIFY2(text.contains(kDiskFull), qPrintable(text));
    QCOMPARE(bytesOf(dir.file(kSettingsFile)), before);
    QCOMPARE(h.services.ended, 1);
}

void TestFailingDisk::favouritesFailingWhenTheDialogClosesAreReportedAndKept()
{
    ProgramDir dir;
    SiteList saved;
    saved[0] = {QStringLiteral("天気"), QStringLiteral("www.example.com")};
    QVERIFY(saveFavourites(dir.path(), saved).ok());
    const QByteArray before = bytesOf(dir.file(kFavouritesFile));
    FormHarness h(dir.path(), kStart);
    MainForm& f = h.load();

    whileModal([&] { f.sd->trigger(); },
               [&](QWidget* dialog) {
                   auto* form1 = qobject_cast<Form1*>(dialog);
                   QVERIFY(form1);
                   QTest::mouseClick(form1->B1, Qt::LeftButton);
                   form1->SiteName->setText(QStringLiteral("ニュース"));
                   form1->Urt->setText(QStringLiteral("https://example.com/"));
                   QTest::mouseClick(form1->Command1, Qt::LeftButton);
                   DiskFull full;
                   QTest::mouseClick(form1, Qt::RightButton, {}, kDialogBackground);
                   QVERIFY(!form1->isVisible());
               });
    verifyReported(h.services, kFavouritesSaveFailed, dir.file(kFavouritesFile), kDiskFull);
    QCOMPARE(bytesOf(dir.file(kFavouritesFile)), before);
    QCOMPARE(f.Site[1]->text(), QStringLiteral("ニュース"));
    QCOMPARE(f.Site[0]->text(), QStringLiteral("天気"));

    // With room again, the next close writes what stayed registered.
    whileModal([&] { f.sd->trigger(); }, [&](QWidget* dialog) { dialog->close(); });
    QCOMPARE(h.services.messages.size(), 1);
    SiteList written;
    QVERIFY(loadFavourites(dir.path(), written).ok());
    QCOMPARE(written[0], saved[0]);
    QCOMPARE(written[1], (SiteEntry{QStringLiteral("ニュース"), QStringLiteral("https://example.com/")}));
}

void TestFailingDisk::otherUnreadFilesAreKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("readFailed");
    QTest::addColumn<QString>("saveFailed");
    QTest::newRow("marks") << kMarksFile << "印を読み込めませんでした。" << kMarksSaveFailed;
    QTest::newRow("settings") << kSettingsFile << "設定を読み込めませんでした。" << kSettingsSaveFailed;
    QTest::newRow("favourites") << kFavouritesFile << "お気に入りを読み込めませんでした。" << kFavouritesSaveFailed;
}

// The marks, settings and favourites files, there but unreadable, as the day file
// above: told once when read, and never written over by what the user changes
// since; each write refused is told with the file.
void TestFailingDisk::otherUnreadFilesAreKept()
{
    QFETCH(QString, file);
    QFETCH(QString, readFailed);
    QFETCH(QString, saveFailed);
    const QString kept = QStringLiteral("読み込めなかったファイルは上書きしません");
    ProgramDir dir;
    const QString path = dir.file(file);
    DayMarks marks{};
    marks[10] = kMarked;
    SettingsRecord settings;
    settings.notifyOnTime = kFlagOn;
    SiteList sites;
    sites[0] = {QStringLiteral("天気"), QStringLiteral("www.example.com")};
    QVERIFY(records::WriteRecord(dir.file(kMarksFile), marks).ok());
    QVERIFY(records::WriteRecord(dir.file(kSettingsFile), settings).ok());
    QVERIFY(saveFavourites(dir.path(), sites).ok());
    const QByteArray before = bytesOf(path);
    records::failReadsOfForTesting(path);
    const auto readsAgain = qScopeGuard([] { records::failReadsOfForTesting(std::nullopt); });

    FormHarness h(dir.path(), kStart);
    MainForm& f = h.load();
    verifyReported(h.services, readFailed, path, QStringLiteral("Input/output error"));
    h.services.messages.clear();

    if (file == kMarksFile) {
        release(f, dayCellName(cellOfDay(f, 20)), Qt::RightButton);
        release(f, QStringLiteral("bt2(1)"));
        verifyReported(h.services, saveFailed, path, kept);
        QCOMPARE(f.nMonth, 12);
        h.services.messages.clear();
        f.close();
        QCOMPARE(messagesContaining(h.services, saveFailed), 1);
    } else if (file == kSettingsFile) {
        f.findChild<QAction*>(QStringLiteral("check3"))->trigger();
        f.close();
        verifyReported(h.services, saveFailed, path, kept);
    } else {
        whileModal([&] { f.sd->trigger(); },
                   [&](QWidget* dialog) {
                       auto* form1 = qobject_cast<Form1*>(dialog);
                       QVERIFY(form1);
                       form1->SiteName->setText(QStringLiteral("ニュース"));
                       form1->Urt->setText(QStringLiteral("https://example.com/"));
                       QTest::mouseClick(form1->Command1, Qt::LeftButton);
                       dialog->close();
                   });
        verifyReported(h.services, saveFailed, path, kept);
        QCOMPARE(f.Site[0]->text(), QStringLiteral("ニュース"));
        f.close();
    }
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(h.services.ended, 1);
}

QTEST_MAIN(TestFailingDisk)
#include "tst_failingdisk.moc"
