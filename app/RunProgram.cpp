#include "app/RunProgram.h"

#include "app/MainForm.h"
#include "shell/ExitSignals.h"
#include "shell/SingleInstance.h"

#include <QDir>
#include <QGuiApplication>
#include <QSessionManager>

int runProgram(const ProgramLocation& location, Clock& clock, Services& services)
{
    const QString& programDir = location.programDir;
    SingleInstance instance(programDir);
    if (!instance.claim()) {
        if (instance.heldElsewhere())
            services.showMessage(nullptr,
                                 QString::fromUtf8(kDirectoryInUseMessage).arg(QDir::toNativeSeparators(programDir)),
                                 QStringLiteral("ZIzidoza"), MessageIcon::None);
        return 0;
    }
    ExitSignals exitSignals;
    MainForm form({programDir, &clock, &services, location.sharedSkinDir});
    QObject::connect(&instance, &SingleInstance::activationRequested, &form, &MainForm::bringForward);
    QObject::connect(&form, &MainForm::ending, &instance, &SingleInstance::release);

    bool loaded = false;
    bool endRequested = false;
    QObject::connect(&exitSignals, &ExitSignals::requested, &form, [&] {
        if (loaded)
            form.close();
        else
            endRequested = true;
    });
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &form, [&](QSessionManager&) {
        if (loaded)
            form.writeExitRecords();
    });
    form.load();
    loaded = true;
    if (endRequested)
        form.close();
    return QGuiApplication::exec();
}
