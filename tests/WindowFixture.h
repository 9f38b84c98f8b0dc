#pragma once
// The fixture of the main window's tests: seams the test drives (a clock it
// sets, services that record what the program asked for and answer from a
// queue), a temporary program directory, the window on them, its controls found
// from the parts that own them, the one probe into a part's private state, and the mouse and
// message helpers the tests share. WindowFixture puts these together for a test
// class: a program directory of its own for each test function (init()) and the
// window started on it, both dropped at cleanup().

#include "FaultInjectingFileStore.h"
#include "TestData.h"

#include "app/DayPanel.h"
#include "app/FavouritesMenu.h"
#include "app/MainForm.h"
#include "schedule/MonthGrid.h"
#include "app/MonthView.h"
#include "app/ReminderClock.h"
#include "app/SettingsMenu.h"
#include "app/TrayAndSkin.h"
#include "shellrules/Settings.h"
#include "shell/SiteDialog.h"
#include "widgets/ClickLabel.h"
#include "widgets/DayCell.h"
#include "widgets/HotArea.h"
#include "widgets/OutlineBox.h"
#include "widgets/Services.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QQueue>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

// A clock that reads what the test set.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_now(std::move(at)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime at) { m_now = std::move(at); }
    void advanceMinutes(int minutes) { m_now = m_now.addSecs(60 * minutes); }

private:
    QDateTime m_now;
};

struct RecordedMessage {
    QString text;
    QString title;
    MessageIcon icon;
};

class RecordingServices final : public Services {
public:
    void showMessage(QWidget*, const QString& text, const QString& title, MessageIcon icon) override
    {
        messages.append({text, title, icon});
        if (onMessage)
            onMessage();
    }
    std::optional<QString> chooseFileToOpen(QWidget*, const QString& filter) override
    {
        fileFilters.append(filter);
        if (nextFiles.isEmpty())
            return std::nullopt;
        return nextFiles.dequeue();
    }
    std::optional<QString> chooseFileToSave(QWidget*, const QString& filter, const QString& suggestedName,
                                            const QString&) override
    {
        fileFilters.append(filter);
        suggestedNames.append(suggestedName);
        if (nextFiles.isEmpty())
            return std::nullopt;
        return nextFiles.dequeue();
    }
    std::optional<QString> askPassword(QWidget*, const QString& title, const QString&) override
    {
        passwordTitles.append(title);
        if (nextPasswords.isEmpty())
            return std::nullopt;
        return nextPasswords.dequeue();
    }
    bool openUrl(const QUrl& url) override
    {
        openedUrls.append(url);
        return true;
    }
    QRect screenArea() const override { return screen; }
    bool hasSystemTray() const override { return systemTray; }
    void endProcess() override { ++ended; }

    QList<RecordedMessage> messages;
    std::function<void()> onMessage; // runs inside a message, as a modal box would let timers run
    QQueue<std::optional<QString>> nextFiles; // answers of the file dialogs, open and save
    QQueue<std::optional<QString>> nextPasswords; // answers of the password box
    QStringList passwordTitles;                   // the password boxes shown
    QStringList fileFilters;
    QStringList suggestedNames; // offered by the file-save dialog
    QList<QUrl> openedUrls;
    QRect screen{0, 0, 1024, 768};
    bool systemTray = false; // a desktop without tray icons, as the offscreen platform is
    int ended = 0;
};

// A program directory in a temporary place, with its data directories.
class ProgramDir {
public:
    ProgramDir()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("user/check"));
        QDir(m_dir.path()).mkpath(QStringLiteral("skin"));
    }
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
};

// A MainForm on the given program directory and clock, loaded (its start-up run).
struct FormHarness {
    // `sharedSkinDir`: the installed layout's shared skin folder; empty for a portable one.
    // `syncProgram`: the sync program the settings menu's sync dialog runs; none when empty.
    FormHarness(const QString& programDir, QDateTime at, const QString& sharedSkinDir = QString(),
                const QString& syncProgram = QString())
        : clock(std::move(at))
    {
        form = std::make_unique<MainForm>(MainFormSeams{programDir, &clock, &services, &files, sharedSkinDir,
                                                        QStringLiteral(ZZ_CALENDAR_HELPER), syncProgram,
                                                        SyncDelays{}});
    }
    MainForm& load()
    {
        form->load();
        return *form;
    }

    FixedClock clock;
    RecordingServices services;
    FaultInjectingFileStore files;
    std::unique_ptr<MainForm> form;
};

// What the window's parts do not show in full, read as values: the displayed
// month, the selected day and its slots, the cell last right-clicked, the
// settings. Controls are read from the part that owns them (form.dayPanel().sList).
struct FormState {
    qint16 nYear;
    qint16 nMonth;
    qint16 nDay;
    qint16 nCount;
    qint16 lNomber;
    DayRecord dayRec;
    SettingsRecord settings;
};

// The one way into a part's private state, for tests (MainForm and DayPanel
// name this class their friend): the selected day's slots, changed in memory only, as if by an
// edit whose save has not run yet, which the window itself never leaves (every
// change is saved at once). The tests of the saves on leaving a day and at exit
// start from such a day.
class MainFormProbe {
public:
    static DayRecord& unsavedDay(MainForm& form) { return form.m_day->dayRec.value(); }
};

// The run state of `form` now; const, so that nothing is written to a copy by mistake.
inline const FormState state(const MainForm& form)
{
    const DayDate selected = form.monthView().selectedDate();
    return {static_cast<qint16>(selected.year),
            static_cast<qint16>(selected.month),
            static_cast<qint16>(selected.day),
            form.dayPanel().count(),
            form.monthView().lastRightClicked(),
            form.dayPanel().record(),
            form.settingsMenu().record()};
}

// Writes a settings file into `dir` holding `settings`.
inline bool writeSettings(const ProgramDir& dir, const SettingsRecord& settings)
{
    records::DiskFileStore files;
    return writeSettingsFile(files, dir.path(), settings).ok();
}

// A Windows bitmap of `size` filled with `colour`.
inline bool writeBitmap(const QString& path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "BMP");
}

// The colour `widget` shows at `at`, as drawn on screen.
inline QColor shownColour(QWidget* widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

// Runs `inside` on the modal dialog once it is open (within `exec()` of the
// code that `open` runs), then returns. `inside` gets the dialog and must close it.
inline void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inside)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        ran = true;
        inside(dialog);
        if (dialog->isVisible())
            dialog->close();
    });
    open();
    QVERIFY(ran);
}

// Opens the favourite-site dialog from `sd`, runs `inside` on it, and lets it
// close however `inside` closes it (closing it if `inside` leaves it open).
inline void withSiteDialog(MainForm& form, const std::function<void(SiteDialog&)>& inside)
{
    whileModal([&] { form.favouritesMenu().sd->trigger(); },
               [&](QWidget* dialog) {
                   auto* siteDialog = qobject_cast<SiteDialog*>(dialog);
                   QVERIFY(siteDialog);
                   inside(*siteDialog);
               });
}

// A press and release of `button` in the middle of the control named `name`.
inline void release(MainForm& form, const QString& name, Qt::MouseButton button = Qt::LeftButton)
{
    auto* control = form.findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QTest::mouseClick(control, button);
}

// The day cell that shows `day` in the month the form displays; -1 when none does.
inline int cellOfDay(const MainForm& form, int day)
{
    return markerCell(monthCaptions(state(form).nYear, state(form).nMonth), day);
}

inline QString dayCellName(int cell)
{
    return QStringLiteral("lblDay(%1)").arg(cell);
}

// The boxes of an entry filled in, as the user types them before an add.
inline void typeEntry(MainForm& form, const QString& hour, const QString& minute, const QString& title,
                      const QString& content)
{
    form.dayPanel().sHour->setText(hour);
    form.dayPanel().sMinute->setText(minute);
    form.dayPanel().sTitle->setText(title);
    form.dayPanel().Text1->setPlainText(content);
}

// A left click on line `row` of `list`.
inline void clickListLine(QListWidget* list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// How many messages the program showed whose text contains `part`.
inline int messagesContaining(const RecordingServices& services, const QString& part)
{
    int n = 0;
    for (const RecordedMessage& m : services.messages)
        if (m.text.contains(part))
            ++n;
    return n;
}

// Messages telling of a file that could not be read or written.
inline int fileFailureMessages(const RecordingServices& services)
{
    return messagesContaining(services, QStringLiteral("できませんでした"));
}

// A list's lines as it shows them.
inline QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// The file dialog answers `path`, then the skin submenu's 開く is chosen.
inline void openSkin(FormHarness& h, const QString& path)
{
    h.services.nextFiles.enqueue(path);
    h.form->settingsMenu().skinOpen->trigger();
}

// For a test class: a fresh program directory before each test function and
// the window started on it when the test says, both dropped after it.
// Call init() from the class's init() and cleanup() from its cleanup().
class WindowFixture {
public:
    void init() { m_dir = std::make_unique<ProgramDir>(); }
    void cleanup()
    {
        m_harness.reset();
        m_dir.reset();
    }

    const ProgramDir& dir() const { return *m_dir; }
    // The window on the program directory with the clock at `at`, loaded.
    MainForm& start(const QDateTime& at, const QString& sharedSkinDir = QString())
    {
        return prepare(at, sharedSkinDir).load();
    }
    // The window made but not loaded, for a test that sets its seams before the start-up run.
    // A window started before is dropped first, as a program that ended before the next start.
    FormHarness& prepare(const QDateTime& at, const QString& sharedSkinDir = QString())
    {
        m_harness.reset();
        m_harness = std::make_unique<FormHarness>(m_dir->path(), at, sharedSkinDir);
        return *m_harness;
    }
    FormHarness& harness() { return *m_harness; }

private:
    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<FormHarness> m_harness;
};
