#include "app/MainForm.h"

void MainForm::wireTimed()
{
}

void MainForm::takeReminderView()
{
}

void MainForm::readSettings()
{
}

void MainForm::showSettingMarks()
{
}

void MainForm::FileKill()
{
}

void MainForm::showStartupNotice()
{
}

void MainForm::recordExitDate()
{
}

void MainForm::writeSettings()
{
}
