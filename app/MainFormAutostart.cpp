#include "app/MainForm.h"

#include "shellrules/Autostart.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>

namespace {

QString entryPath()
{
    return autostartEntryPath(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
}

} // namespace

void MainForm::wireAutostart()
{
    loginStart->setCheckable(true);
    connect(sett, &QMenu::aboutToShow, this, &MainForm::showLoginStartMark);
    connect(loginStart, &QAction::triggered, this, &MainForm::loginStartClicked);
}

void MainForm::showLoginStartMark()
{
    loginStart->setChecked(autostartEnabled(entryPath()));
}

// The entry starts this very executable, wherever it stands (an installed one
// or a portable copy), so that the session starts the program on the data the
// user sees now.
void MainForm::loginStartClicked(bool checked)
{
    const QString path = entryPath();
    const records::Status status =
        checked ? enableAutostart(path, QCoreApplication::applicationFilePath()) : disableAutostart(path);
    if (!status)
        reportFileFailure(checked ? QStringLiteral("ログイン時に起動する設定を保存できませんでした。")
                                  : QStringLiteral("ログイン時に起動する設定を削除できませんでした。"),
                          status.path(), status.reason());
    showLoginStartMark();
}
