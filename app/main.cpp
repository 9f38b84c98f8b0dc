#include "app/DesktopServices.h"
#include "app/MainForm.h"
#include "shell/PlatformChoice.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    choosePlatformForSession();
    QApplication app(argc, argv);
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    SingleInstance instance(programDir);
    if (!instance.claim())
        return 0;
    SystemClock clock;
    DesktopServices services;
    MainForm form({programDir, &clock, &services});
    QObject::connect(&instance, &SingleInstance::activationRequested, &form, &MainForm::bringForward);
    QObject::connect(&form, &MainForm::ending, &instance, &SingleInstance::release);
    form.load();
    return app.exec();
}
