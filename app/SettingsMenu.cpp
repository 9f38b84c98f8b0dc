#include "app/SettingsMenu.h"

#include "records/Messages.h"

#include "app/SyncSetupDialog.h"
#include "app/TrayAndSkin.h"
#include "shellrules/Autostart.h"
#include "shellrules/Settings.h"
#include "shellrules/Skins.h"
#include "widgets/ClickLabel.h"
#include "widgets/HotArea.h"
#include "widgets/ProgramTitle.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

QString autostartPath()
{
    return autostartEntryPath(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
}

} // namespace

SettingsMenu::SettingsMenu(FormContext& context, TrayAndSkin& traySkin, QObject* parent)
    : QObject(parent), m_context(context), m_traySkin(traySkin)
{
    setObjectName(QStringLiteral("settingsMenu"));
    auto addItem = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromUtf8(name));
        return action;
    };
    auto addSeparator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromUtf8(name));
    };

    sett = new QMenu(msg::kSettingsMenu, context.window());
    sett->setObjectName(QStringLiteral("sett"));
    check1 = addItem(sett, "check1", msg::kNotifyOnTime);
    check2 = addItem(sett, "check2", msg::kNotifyAtStart);
    check3 = addItem(sett, "check3", msg::kDeletePrevDay);
    holidayShow = addItem(sett, "holidayShow", msg::kShowHolidays);
    for (QAction* item : {check1, check2, check3, holidayShow})
        item->setCheckable(true);
    uskin = sett->addMenu(msg::kUseSkin);
    uskin->setObjectName(QStringLiteral("uskin"));
    uskin->menuAction()->setObjectName(QStringLiteral("uskin"));
    Nomal = addItem(uskin, "Nomal", msg::kNormalSkin);
    addSeparator(uskin, "zxzzz");
    skinOpen = addItem(uskin, "skinOpen", msg::kOpenSkin);
    Check4 = addItem(sett, "Check4", msg::kCompactView);
    Check4->setCheckable(true);
    Check4->setVisible(false);
    addSeparator(sett, "zcal");
    calExport = addItem(sett, "calExport", msg::kExportCalendar);
    calImport = addItem(sett, "calImport", msg::kImportCalendar);
    addSeparator(sett, "zsync");
    syncSetup = addItem(sett, "syncSetup", msg::kSyncSetupMenu);
    syncNow = addItem(sett, "syncNow", msg::kSyncNow);
    addSeparator(sett, "zlogin");
    loginStart = addItem(sett, "loginStart", msg::kStartAtLogin);
    loginStart->setCheckable(true);

    cSet = context.control<HotArea>("cSet");
    connect(cSet, &HotArea::released, this, &SettingsMenu::cSetReleased);
    connect(check1, &QAction::triggered, this, &SettingsMenu::check1Clicked);
    connect(check2, &QAction::triggered, this, &SettingsMenu::check2Clicked);
    connect(check3, &QAction::triggered, this, &SettingsMenu::check3Clicked);
    connect(Check4, &QAction::triggered, this, &SettingsMenu::Check4Clicked);
    connect(holidayShow, &QAction::triggered, this, &SettingsMenu::holidayShowClicked);
    connect(Nomal, &QAction::triggered, this, &SettingsMenu::NomalClicked);
    connect(skinOpen, &QAction::triggered, this, &SettingsMenu::skinOpenClicked);
    connect(sett, &QMenu::aboutToShow, this, &SettingsMenu::showLoginStartMark);
    connect(loginStart, &QAction::triggered, this, &SettingsMenu::loginStartClicked);
    connect(syncSetup, &QAction::triggered, this, &SettingsMenu::syncSetupClicked);
}

void SettingsMenu::readSettings()
{
    settings.load([this](SettingsRecord& read) { return readSettingsFile(m_context.files(), m_context.programDir(), read); });
    m_context.reportReadFailure(msg::kSettingsReadFailed, settings.readStatus());
    iniSettings.load([this](IniSettings& read) { return readIniSettings(m_context.files(), m_context.programDir(), read); });
    m_context.reportReadFailure(msg::kHolidaySettingReadFailed, iniSettings.readStatus());
}

void SettingsMenu::showSettingMarks()
{
    check1->setChecked(isOn(settings.value().notifyOnTime));
    check2->setChecked(isOn(settings.value().notifyAtStart));
    check3->setChecked(isOn(settings.value().deletePrevDay));
    Check4->setChecked(isOn(settings.value().compactView));
    holidayShow->setChecked(showHolidays());
    emit holidaysShown(showHolidays());
}

void SettingsMenu::recordExitDate()
{
    setLastExitDate(settings.value(), m_context.clock().now().date());
}

void SettingsMenu::writeSettings()
{
    settings.saveIfChanged([this](const SettingsRecord& chosen) {
        return writeSettingsFile(m_context.files(), m_context.programDir(), chosen);
    });
}

// A choice whose save failed is told, then undone: the menu's marks show the
// settings the file holds, as a failed add or mark leaves the day and the month.
bool SettingsMenu::saveSettingsChoice()
{
    const records::Status status = settings.saveIfChanged([this](const SettingsRecord& chosen) {
        return writeSettingsFile(m_context.files(), m_context.programDir(), chosen);
    });
    if (status)
        return true;
    m_context.reportFileFailure(msg::kSettingsSaveFailed, status.path(), status.reason());
    settings.revert();
    showSettingMarks();
    return false;
}

void SettingsMenu::cSetReleased()
{
    cSet->popUp(sett);
}

// Qt has already toggled the item's mark; the flag is toggled on its own, so a
// stored value other than -1 and 0 keeps counting as off until it is clicked again.
void SettingsMenu::check1Clicked()
{
    settings.value().notifyOnTime = toggledFlag(settings.value().notifyOnTime);
    saveSettingsChoice();
}

void SettingsMenu::check2Clicked()
{
    settings.value().notifyAtStart = toggledFlag(settings.value().notifyAtStart);
    saveSettingsChoice();
}

void SettingsMenu::check3Clicked()
{
    settings.value().deletePrevDay = toggledFlag(settings.value().deletePrevDay);
    saveSettingsChoice();
}

void SettingsMenu::Check4Clicked(bool checked)
{
    settings.value().compactView = flagFromCheck(checked);
    saveSettingsChoice();
    emit viewChosen(isOn(settings.value().compactView));
}

// Saved at once, as every choice; a choice that could not be saved is told and
// undone, and the grid keeps what it showed.
void SettingsMenu::holidayShowClicked(bool checked)
{
    iniSettings.value().showHolidays = checked;
    const records::Status status = iniSettings.saveIfChanged([this](const IniSettings& chosen) {
        return writeIniSettings(m_context.files(), m_context.programDir(), chosen);
    });
    if (!status) {
        m_context.reportFileFailure(msg::kHolidaySettingSaveFailed, status.path(), status.reason());
        iniSettings.revert();
        holidayShow->setChecked(showHolidays());
        return;
    }
    emit holidaysShown(showHolidays());
}

void SettingsMenu::NomalClicked()
{
    const SkinState::Shown before = m_traySkin.skin().shown();
    settings.value().useSkin = kFlagOff;
    m_traySkin.applyNormalSkin();
    if (!saveSettingsChoice())
        m_traySkin.showSkin(before);
}

void SettingsMenu::skinOpenClicked()
{
    // The program's filter "スキンデータ(*.skn)|*.skn", as Qt writes filters.
    const std::optional<QString> chosen =
        m_context.services().chooseFileToOpen(m_context.window(), msg::kSkinFileFilter);
    if (!chosen || chosen->isEmpty())
        return;
    const SkinState::Shown before = m_traySkin.skin().shown();
    settings.value().useSkin = kFlagOn;
    settings.value().skinPath = QFileInfo(*chosen).absoluteFilePath();
    m_traySkin.applySkinFile(settings.value().skinPath);
    if (!saveSettingsChoice())
        m_traySkin.showSkin(before);
}

void SettingsMenu::showLoginStartMark()
{
    loginStart->setChecked(autostartEnabled(m_context.files(), autostartPath()));
}

// The entry starts this very executable, wherever it stands (an installed one
// or a portable copy), so that the session starts the program on the data the
// user sees now.
void SettingsMenu::loginStartClicked(bool checked)
{
    const QString path = autostartPath();
    const records::Status status =
        checked ? enableAutostart(m_context.files(), path, QCoreApplication::applicationFilePath())
                : disableAutostart(m_context.files(), path);
    if (!status)
        m_context.reportFileFailure(checked ? msg::kAutostartSaveFailed
                                            : msg::kAutostartRemoveFailed,
                                    status.path(), status.reason());
    showLoginStartMark();
}

// The dialog runs beside the window (window-modal, not in an event loop of
// its own), so that the window goes on serving its clock and its tray while
// the sync program asks the server.
void SettingsMenu::syncSetupClicked()
{
    auto* dialog = new SyncSetupDialog(m_context.seams().syncProgram, m_context.programDir(), m_context.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (!dialog->change())
            return;
        const SyncAccountChange change = *dialog->change();
        const QString text = dialog->resultText();
        emit syncAccountChanged(change);
        if (!text.isEmpty())
            m_context.services().showMessage(m_context.window(), QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
                                             kProgramTitle, MessageIcon::None);
    });
    dialog->open();
}
