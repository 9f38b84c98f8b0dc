#include "app/DesktopServices.h"
#include "app/MainForm.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SystemClock clock;
    DesktopServices services;
    MainForm form({QDir(QCoreApplication::applicationDirPath()).absolutePath(), &clock, &services});
    form.load();
    return app.exec();
}
