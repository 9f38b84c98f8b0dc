#include "app/MainForm.h"

void MainForm::wireEditing()
{
}
