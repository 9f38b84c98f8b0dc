#include "app/DesktopServices.h"
#include "app/RunProgram.h"
#include "shell/PlatformChoice.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    choosePlatformForSession();
    QApplication app(argc, argv);
    SystemClock clock;
    DesktopServices services;
    return runProgram(QDir(QCoreApplication::applicationDirPath()).absolutePath(), clock, services);
}
