#include "app/MainForm.h"

void MainForm::wireShell()
{
}

void MainForm::ToggleFrame(QWidget*)
{
}

void MainForm::readFavourites()
{
}

void MainForm::applySkinInForce()
{
}

void MainForm::applyCompactViewAtStart()
{
}

void MainForm::addTrayIcon()
{
}

void MainForm::removeTrayIcon()
{
}

void MainForm::enlargeForDaySelection()
{
}
