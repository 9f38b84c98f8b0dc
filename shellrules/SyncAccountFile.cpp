#include "shellrules/SyncAccountFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

QString accountPath(const QString& programDir)
{
    return QDir(programDir).filePath(QString::fromLatin1(kSyncAccountFile));
}

} // namespace

std::optional<SyncAccount> readSyncAccount(const QString& programDir)
{
    if (!QFile::exists(accountPath(programDir)))
        return std::nullopt;
    QSettings ini(accountPath(programDir), QSettings::IniFormat);
    SyncAccount account;
    account.server = ini.value(QStringLiteral("account/server")).toString();
    account.user = ini.value(QStringLiteral("account/user")).toString();
    account.calendar = ini.value(QStringLiteral("account/calendar")).toString();
    account.calendarName = ini.value(QStringLiteral("account/calendarName")).toString();
    account.certificate = ini.value(QStringLiteral("account/certificate")).toString();
    if (account.server.isEmpty() || account.calendar.isEmpty())
        return std::nullopt;
    return account;
}

bool writeSyncAccount(const QString& programDir, const SyncAccount& account)
{
    const QString path = accountPath(programDir);
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.clear();
        ini.setValue(QStringLiteral("account/server"), account.server);
        ini.setValue(QStringLiteral("account/user"), account.user);
        ini.setValue(QStringLiteral("account/calendar"), account.calendar);
        ini.setValue(QStringLiteral("account/calendarName"), account.calendarName);
        ini.setValue(QStringLiteral("account/certificate"), account.certificate);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void removeSyncAccount(const QString& programDir)
{
    QFile::remove(accountPath(programDir));
}
