#include "app/TrayAndSkin.h"

#include "records/Messages.h"

#include "app/BuiltInAssets.h"
#include "shell/WindowsShim.h"
#include "widgets/ClickLabel.h"
#include "widgets/HotArea.h"

#include <QAction>
#include <QMenu>

TrayAndSkin::TrayAndSkin(FormContext& context, QObject* parent)
    : QObject(parent), m_context(context),
      m_skin(context.files(), {context.programDir(), context.seams().sharedSkinDir}, kBuiltInMainBitmap, kBuiltInDialogBitmap)
{
    setObjectName(QStringLiteral("trayAndSkin"));
    QWidget* window = context.window();
    task = new QMenu(msg::kTrayMenu, window);
    task->setObjectName(QStringLiteral("task"));
    auto addItem = [this](const char* name, const QString& caption) {
        QAction* action = task->addAction(caption);
        action->setObjectName(QString::fromUtf8(name));
        return action;
    };
    Hukki = addItem("Hukki", msg::kRestore);
    VerJ = addItem("VerJ", msg::kAbout);
    task->addSeparator()->setObjectName(QStringLiteral("zzzzz"));
    Qu = addItem("Qu", msg::kQuit);
    connect(Hukki, &QAction::triggered, this, &TrayAndSkin::restoreFromTray);

    Mini = context.control<HotArea>("Mini");
    connect(Mini, &HotArea::released, this, &TrayAndSkin::MiniReleased);
}

namespace {

// The tray's tip: the program's name, then `line` (sync's) when there is one.
QString tipWith(const QString& line)
{
    const QString tip = QString::fromLatin1(tray::kTip);
    return line.isEmpty() ? tip : tip + QLatin1Char('\n') + line;
}

} // namespace

void TrayAndSkin::addTrayIcon()
{
    QWidget* window = m_context.window();
    m_trayIconImage = window->windowIcon();
    m_trayRecord = trayIconRecord(window, &m_trayIconImage);
    if (!m_tipLine.isEmpty())
        setTip(m_trayRecord, tipWith(m_tipLine));
    win::Shell_NotifyIconA(win::NIM_ADD, &m_trayRecord);
    m_trayIconAdded = true;
    win::setTrayMenu(window, m_trayRecord.uID, task);
}

void TrayAndSkin::removeTrayIcon()
{
    win::Shell_NotifyIconA(win::NIM_DELETE, &m_trayRecord);
    m_trayIconAdded = false;
}

void TrayAndSkin::setTipLine(const QString& line)
{
    m_tipLine = line;
    if (!m_trayIconAdded)
        return;
    setTip(m_trayRecord, tipWith(line));
    NotifyIconData change = m_trayRecord;
    change.uFlags = tray::kFlagTip;
    win::Shell_NotifyIconA(win::NIM_MODIFY, &change);
}

// Where the desktop shows no tray icons, a hidden window could not be found
// again: it is minimised instead.
void TrayAndSkin::MiniReleased()
{
    Hukki->setEnabled(true);
    if (m_context.services().hasSystemTray())
        m_context.window()->hide();
    else
        m_context.window()->showMinimized();
}

void TrayAndSkin::restoreFromTray()
{
    QWidget* window = m_context.window();
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void TrayAndSkin::applySkinFile(const QString& path)
{
    m_skin.applySkinFile(path);
    m_context.window()->update();
}

void TrayAndSkin::applyNormalSkin()
{
    m_skin.applyNormalSkin();
    m_context.window()->update();
}

void TrayAndSkin::showSkin(const SkinState::Shown& shown)
{
    m_skin.show(shown);
    m_context.window()->update();
}
