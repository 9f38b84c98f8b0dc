#include "app/DesktopServices.h"
#include "app/MainForm.h"
#include "shell/CommandLine.h"
#include "shell/PlatformChoice.h"
#include "shell/ProgramLocation.h"
#include "shell/SingleInstance.h"
#include "shell/ToolkitTranslation.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    const CommandLineChoice choice =
        parseCommandLine(commandLineArguments(argc, argv), QStringLiteral(ZIZIDOZA_VERSION));
    if (choice.action != CommandLineAction::Run)
        return answerCommandLine(choice);

    choosePlatformForSession();
    QApplication app(argc, argv);
    loadToolkitTranslation(app);
    const ProgramLocation location = locateProgram(QCoreApplication::applicationDirPath(),
                                                   qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
    prepareProgramDirectory(location);
    SingleInstance instance(location.programDir);
    if (!instance.claim())
        return 0;
    SystemClock clock;
    DesktopServices services;
    MainForm form({location.programDir, &clock, &services, location.sharedSkinDir});
    QObject::connect(&instance, &SingleInstance::activationRequested, &form, &MainForm::bringForward);
    QObject::connect(&form, &MainForm::ending, &instance, &SingleInstance::release);
    form.load();
    return app.exec();
}
