#pragma once
// The settings menu `sett`, opened by the hot area `cSet`: the three checked
// choices, the skin submenu `uskin`, the compact view `Check4`, the calendar's
// export and import, and starting with the session; and the settings record
// kept against its file (`settings`). Every choice is saved when it is made.

#include "app/FormContext.h"
#include "records/KeptRecord.h"
#include "shellrules/IniSettings.h"
#include "shellrules/SettingsRecord.h"
#include "shellrules/SyncSetupRules.h"

#include <QObject>

class HotArea;
class QAction;
class QMenu;
class TrayAndSkin;

class SettingsMenu final : public QObject {
    Q_OBJECT
public:
    // Makes the menu and takes `cSet`, which the window made. A skin chosen
    // here is shown by `traySkin`.
    SettingsMenu(FormContext& context, TrayAndSkin& traySkin, QObject* parent);

    void readSettings();     // start-up
    void showSettingMarks(); // start-up: the check marks of the choices
    void recordExitDate();   // exit
    // Exit: the settings, when they differ from the file. Every choice was saved
    // when it was made: only the exit date can be new here, and losing it alone
    // is not worth a message.
    void writeSettings();

    // The settings as chosen, to read.
    const SettingsRecord& record() const { return settings.value(); }
    // Whether holidays are shown (「祝日を表示する」, kept in ZIzidoza.ini).
    bool showHolidays() const { return iniSettings.value().showHolidays; }

    HotArea* cSet = nullptr;
    QMenu* sett = nullptr;
    QAction* check1 = nullptr;
    QAction* check2 = nullptr;
    QAction* check3 = nullptr;
    QAction* holidayShow = nullptr; // 祝日を表示する
    QMenu* uskin = nullptr;
    QAction* Nomal = nullptr;
    QAction* skinOpen = nullptr;
    QAction* Check4 = nullptr;
    QAction* calExport = nullptr;  // 予定を書き出す…: the window's to run
    QAction* calImport = nullptr;  // 予定を読み込む…: the window's to run
    QAction* syncNow = nullptr;    // 今すぐ同期: the window's to run
    QAction* loginStart = nullptr; // started with the session
    QAction* syncSetup = nullptr;  // 同期の設定…: the sync dialog (app/SyncSetupDialog.h)

signals:
    // The compact view was chosen (true) or left: the window takes the size of
    // the view the settings file holds.
    void viewChosen(bool compact);
    // Holidays are to be shown (true) or not: read at start-up, or chosen.
    void holidaysShown(bool shown);
    // The sync dialog set an account up or forgot it.
    void syncAccountChanged(const SyncAccountChange& change);

private:
    // Writes the settings chosen at once. When the file cannot take them the user
    // is told, settings and the menu's check marks go back to what the file
    // holds, and it returns false.
    bool saveSettingsChoice();

    void cSetReleased();
    void check1Clicked();
    void check2Clicked();
    void check3Clicked();
    void Check4Clicked(bool checked);
    void holidayShowClicked(bool checked);
    void NomalClicked();
    void skinOpenClicked();
    void showLoginStartMark(); // each time the menu opens: whether the entry is there
    void loginStartClicked(bool checked);
    void syncSetupClicked();

    FormContext& m_context;
    TrayAndSkin& m_traySkin;
    records::KeptRecord<SettingsRecord> settings;
    // The newer settings, in a file of their own beside VAz.dat.
    records::KeptRecord<IniSettings> iniSettings;
};
