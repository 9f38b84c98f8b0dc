#pragma once
// Another program's reading of iCalendar files: python3 with the icalendar
// module (Debian python3-icalendar).

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// A python that has the icalendar module, or an empty text.
inline QString pythonWithIcalendar()
{
    for (const QString& candidate : {QStandardPaths::findExecutable(QStringLiteral("python3")),
                                     QStringLiteral("/usr/bin/python3")}) {
        if (candidate.isEmpty() || !QFileInfo::exists(candidate))
            continue;
        QProcess probe;
        probe.setWorkingDirectory(QDir::tempPath()); // not a folder holding one named icalendar
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import icalendar")});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return {};
}
