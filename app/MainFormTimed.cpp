#include "app/MainForm.h"

void MainForm::wireTimed()
{
}
