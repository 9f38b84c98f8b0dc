#pragma once
// The tray and the skin: the tray icon with its menu `task` (Hukki, VerJ, Qu)
// and the hot area `Mini` that sends the window there, and the skin the window
// shows for the run (shell/SkinState.h).

#include "app/FormContext.h"
#include "shell/SkinState.h"
#include "shellrules/TrayIcon.h"

#include <QIcon>
#include <QObject>

class HotArea;
class QAction;
class QMenu;

class TrayAndSkin final : public QObject {
    Q_OBJECT
public:
    // Makes the menu `task` and takes `Mini`, which the window made.
    TrayAndSkin(FormContext& context, QObject* parent);

    void addTrayIcon();    // start-up
    void removeTrayIcon(); // exit
    // The tip's second line (the last sync, or a round's progress); the first
    // is the program's name. Kept for the icon made later.
    void setTipLine(const QString& line);
    // The tip as the tray icon's record holds it (once the icon is made), and its second line.
    QString tip() const { return tipText(m_trayRecord); }
    const QString& tipLine() const { return m_tipLine; }

    // Shown, in front, with the keyboard focus: from the tray, the taskbar, or a
    // later start of the program.
    void restoreFromTray();

    // The skin shown; a change of it is drawn by applySkinFile, applyNormalSkin
    // or showSkin, which repaint the window.
    SkinState& skin() { return m_skin; }
    const SkinState& skin() const { return m_skin; }
    // Applies the skin file at `path` (shell/SkinState.h) and shows its background.
    void applySkinFile(const QString& path);
    void applyNormalSkin();
    void showSkin(const SkinState::Shown& shown); // puts back a skin change that could not be saved

    HotArea* Mini = nullptr;
    QMenu* task = nullptr;
    QAction* Hukki = nullptr;
    QAction* VerJ = nullptr; // the about box: the window's to show
    QAction* Qu = nullptr;   // the window's to close

private:
    void MiniReleased();

    FormContext& m_context;
    SkinState m_skin;
    QIcon m_trayIconImage;       // the icon the tray record points to
    NotifyIconData m_trayRecord; // the tray icon record, from start-up to exit
    QString m_tipLine;
    bool m_trayIconAdded = false;
};
