#include "app/MainForm.h"

void MainForm::wireEditing()
{
}

void MainForm::readMarks()
{
}

void MainForm::writeMarks()
{
}
