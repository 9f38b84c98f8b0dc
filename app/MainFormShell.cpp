#include "app/MainForm.h"

void MainForm::wireShell()
{
}
