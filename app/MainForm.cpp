#include "app/MainForm.h"

#include "records/Messages.h"

#include "app/CalendarTasks.h"
#include "app/DayPanel.h"
#include "app/FavouritesMenu.h"
#include "app/MonthView.h"
#include "app/ReminderClock.h"
#include "app/SettingsMenu.h"
#include "app/SyncRounds.h"
#include "app/TrayAndSkin.h"
#include "assets/zizidoza.xpm"
#include "schedule/PreviousDay.h"
#include "shell/AboutBox.h"
#include "shell/WindowFrame.h"
#include "shell/WindowsShim.h"
#include "shellrules/Settings.h"
#include "widgets/AfterFirstPaint.h"
#include "widgets/ClickLabel.h"
#include "widgets/DayGrid.h"
#include "widgets/HotArea.h"
#include "widgets/Layout.h"
#include "widgets/LayoutWidgets.h"
#include "widgets/ProgramTitle.h"
#include "widgets/SpokenNames.h"
#include "widgets/WindowAccessible.h"
#include "widgets/WindowGeometry.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

// The built-in bitmaps live in a static library: the resource must be named to be linked.
static void initAssets()
{
    Q_INIT_RESOURCE(assets);
}

MainForm::MainForm(MainFormSeams seams, QWidget* parent) : QWidget(parent), m_context(std::move(seams), this)
{
    initAssets();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(kProgramTitle);
    setFont(placed::font(placed::kDefaultPointSize, false));

    // The controls are made in the order they have always been stacked in: the
    // hot areas and captions, the grid, the day panel's boxes, the outline.
    createLaidOutControls();
    m_traySkin = std::make_unique<TrayAndSkin>(m_context, this);
    m_month = std::make_unique<MonthView>(m_context, this);
    m_day = std::make_unique<DayPanel>(m_context, [this] { return m_month->selectedDate(); }, this);
    m_month->makeOutline();
    m_reminders = std::make_unique<ReminderClock>(m_context, *m_day, this);
    m_settings = std::make_unique<SettingsMenu>(m_context, *m_traySkin, this);
    m_favourites = std::make_unique<FavouritesMenu>(m_context, *m_traySkin, this);
    wireParts();
    serveTheKeyboard();
}

MainForm::~MainForm() = default;

void MainForm::createLaidOutControls()
{
    for (const layout::HotArea& item : layout::kMainHotAreas) {
        auto* area = new HotArea(this);
        area->setObjectName(QString::fromUtf8(item.name));
        area->setGeometry(placed::pixelRect(item.rect));
        area->setToolTip(QString::fromUtf8(item.toolTip));
        area->setVisible(item.visible);
    }
    T = m_context.control<HotArea>("T");
    Ex = m_context.control<HotArea>("Ex");
    Ver = m_context.control<HotArea>("Ver");

    const QFont bold = placed::font(placed::kDefaultPointSize, true);
    for (const layout::Label& item : layout::kMainLabels)
        placed::placeLabel(item, bold, this);
}

void MainForm::wireParts()
{
    connect(m_month.get(), &MonthView::cellChosen, this, &MainForm::enlargeForDaySelection);
    connect(m_month.get(), &MonthView::leavingDay, m_day.get(), &DayPanel::SaveDay);
    connect(m_month.get(), &MonthView::dayReached, m_day.get(), [this] {
        m_day->DayChenge();
        m_month->showSelectedDayEntries(m_day->count());
        m_day->showHoliday(m_month->selectedHoliday());
        m_day->tellUnreadDay();
        m_month->tellSelectedDay(m_day->count());
    });
    connect(m_day.get(), &DayPanel::entriesWritten, m_month.get(), &MonthView::refreshEntryDays);
    connect(m_reminders.get(), &ReminderClock::ticked, m_month.get(),
            [this](const QDateTime& now) { m_month->setToday(now.date()); });
    connect(m_settings.get(), &SettingsMenu::holidaysShown, this, [this](bool shown) {
        m_month->setShowHolidays(shown);
        m_day->showHoliday(m_month->selectedHoliday());
    });
    connect(m_settings.get(), &SettingsMenu::viewChosen, this, [this](bool compact) {
        if (compact)
            setCompactPreset();
        else
            setFullPreset();
    });
    connect(m_settings->calExport, &QAction::triggered, this, &MainForm::calExportClicked);
    connect(m_settings->calImport, &QAction::triggered, this, &MainForm::calImportClicked);
    // One import or export at a time, in the calendar helper: the items wait for the one running.
    m_calendar = new CalendarTasks(m_context.seams().calendarHelper, m_context.programDir(), this);
    connect(m_calendar, &CalendarTasks::busyChanged, this, [this](bool busy) {
        m_settings->calExport->setEnabled(!busy);
        m_settings->calImport->setEnabled(!busy);
    });
    wireSync();
    connect(m_traySkin->VerJ, &QAction::triggered, this, &MainForm::VerReleased);
    connect(m_traySkin->Qu, &QAction::triggered, this, &QWidget::close);
    connect(T, &HotArea::released, this, &MainForm::TReleased);
    connect(Ex, &HotArea::released, this, &QWidget::close);
    connect(Ver, &HotArea::released, this, &MainForm::VerReleased);
}

// The order Tab walks, the names assistive technology reads, and the window as
// a frame (widgets/WindowAccessible.h). The hidden hot area is no stop and not
// in the tree; the day cells and the outline are told by the grid.
void MainForm::serveTheKeyboard()
{
    seeAsFrame(this);
    spoken::nameControls(this, spoken::kMainWindow);
    const DayPanel& day = *m_day;
    const MonthView& month = *m_month;
    const QList<QWidget*> order{month.bt1[0],    month.bt1[1],  month.bt2[0],      month.bt2[1],
                                month.dayGrid,   day.sList,     day.sHour,         day.sMinute,
                                day.sTitle,      day.Text1,     day.Command1,      day.Command2,
                                day.Command3,    m_favourites->Wed, m_settings->cSet, T,
                                m_traySkin->Mini, Ex};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The selected day has the focus at start-up, as its red outline shows.
    month.dayGrid->setFocus();
}

void MainForm::load()
{
    startUp();
}

void MainForm::startUp()
{
    WindowFrame::ToggleFrame(this);

    setFullPreset();
    centre();

    ensureDataDirectories();
    m_month->showStart(m_context.clock().now().date());
    m_day->DayChenge();
    m_day->showHoliday(m_month->selectedHoliday());

    m_reminders->takeReminderView();

    show();
    if (m_context.dataDirectoryFailed())
        m_context.reportFileFailure(msg::kDataCannotBeSaved, userDirectory(m_context.programDir()),
                                    m_context.dataDirectoryReason());
    m_day->tellUnreadDay();

    m_favourites->readFavourites();
    m_settings->readSettings();
    applySkinInForce();
    m_traySkin->skin().ensureBackground();
    m_settings->showSettingMarks();
    applyCompactViewAtStart();
    FileKill();
    m_month->readMarks();
    emit startUpFilesRead();
    m_reminders->showStartupNotice(isOn(m_settings->record().notifyAtStart));
    m_traySkin->Hukki->setEnabled(false);
    // Nothing of the window needs its icon to be seen: the icon is decoded, and
    // the tray icon made with it, once the window has been painted.
    runAfterFirstPaint(*this, [this] {
        // The colour image of :/assets/zizidoza.ico, compiled in: decoding the
        // .ico itself would load Qt's ICO plug-in.
        setWindowIcon(QIcon(QPixmap(kProgramIconXpm)));
        m_traySkin->addTrayIcon();
        // Sync, once painted: nothing at all without an account.
        if (SyncRounds::accountPresent(m_context.programDir()))
            sync().windowShown();
    });
    // The timer ticks as soon as events are handled.
}

void MainForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_ended)
        return;
    exitSequence();
}

void MainForm::exitSequence()
{
    // No reminder may come up while a failed write is being reported on the way out.
    m_ended = true;
    m_reminders->stop();
    writeExitRecords();
    m_traySkin->removeTrayIcon();
    emit ending();
    m_context.services().endProcess();
}

void MainForm::writeExitRecords()
{
    m_day->SaveDay();
    m_month->writeMarks();
    m_settings->recordExitDate();
    m_settings->writeSettings();
}

void MainForm::bringForward()
{
    m_traySkin->restoreFromTray();
}

// A paint before the skin step (under a message box of the start-up) shows the
// built-in bitmap.
void MainForm::paintEvent(QPaintEvent* event)
{
    SkinState& skin = m_traySkin->skin();
    skin.ensureBackground();
    QPainter painter(this);
    // Rectangle by rectangle of the region to paint (the window less its opaque
    // controls): each is a plain copy of the bitmap. One draw clipped to the whole
    // uneven region would be blended line by line on worker threads that Qt
    // starts for it and keeps for half a minute.
    for (const QRect& part : event->region()) {
        painter.setClipRect(part);
        painter.fillRect(part, palette().color(QPalette::Window));
        painter.drawPixmap(0, 0, skin.background());
    }
}

void MainForm::centre()
{
    move(centredTopLeft(m_context.services().screenArea(), size()));
}

void MainForm::setFullPreset()
{
    setFixedSize(layout::toPixels(layout::kFullSize.width), layout::toPixels(layout::kFullSize.height));
}

void MainForm::setCompactPreset()
{
    setFixedSize(layout::toPixels(layout::kCompactSize.width), layout::toPixels(layout::kCompactSize.height));
}

bool MainForm::compactView() const
{
    return m_settings->record().compactView == kFlagOn;
}

// The data directories are made when missing, and the program directory is
// tried once for writing, so that a directory that cannot hold data is reported
// once at start-up rather than at every save.
void MainForm::ensureDataDirectories()
{
    const QString userDir = userDirectory(m_context.programDir());
    records::Status status = m_context.files().makeDirectories(userDir + QStringLiteral("check"));
    if (status)
        status = m_context.files().probeWritable(userDir);
    if (!status)
        m_context.setDataDirectoryFailed(status.reason());
}

// A skin in force that cannot be applied leaves the built-in bitmaps, silently,
// as opening a skin does.
void MainForm::applySkinInForce()
{
    const SettingsRecord& settings = m_settings->record();
    if (settings.useSkin == kFlagOn)
        m_traySkin->applySkinFile(settings.skinPath);
}

void MainForm::applyCompactViewAtStart()
{
    if (!compactView())
        return;
    setCompactPreset();
    centre();
}

// Deleting is best effort: a file already gone or in use stays as it is.
void MainForm::FileKill()
{
    const SettingsRecord& settings = m_settings->record();
    if (!isOn(settings.deletePrevDay))
        return;
    const QDate today = m_context.clock().now().date();
    const DayDate lastExit{settings.lastYear, settings.lastMonth, settings.lastDay};
    for (const QString& name : previousDayFiles(today, lastExit))
        (void)m_context.files().removeFile(userDirectory(m_context.programDir()) + name);
    m_month->refreshEntryDays();
}

void MainForm::enlargeForDaySelection()
{
    if (compactView())
        setFullPreset();
}

bool MainForm::onBackground(const QPointF& position) const
{
    return childAt(position.toPoint()) == nullptr;
}

void MainForm::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !onBackground(event->position()))
        return;
    win::ReleaseCapture();
    win::SendMessageA(this, win::WM_NCLBUTTONDOWN, win::HTCAPTION, 0);
}

void MainForm::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!onBackground(event->position()) || !compactView())
        return;
    setCompactPreset();
    centre();
}

bool MainForm::event(QEvent* event)
{
    if (event->type() != TrayNotification::eventType())
        return QWidget::event(event);
    const auto* notification = static_cast<TrayNotification*>(event);
    if (trayAction(notification->mouseMessage()) == TrayAction::ShowWindow)
        m_traySkin->restoreFromTray();
    return true;
}

void MainForm::TReleased()
{
    centre();
}

void MainForm::VerReleased()
{
    AboutBox box(m_context.services().screenArea(), this);
    box.exec();
}
