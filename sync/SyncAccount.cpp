#include "sync/SyncAccount.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("ZIzidoza");
constexpr int kKeyringWaitMs = 10000;

// One keyring entry per program directory and account.
QString keyOf(const QString& programDir, const SyncAccount& account)
{
    return QStringLiteral("sync %1 %2 %3").arg(QFileInfo(programDir).canonicalFilePath(), account.user, account.server);
}

// Whether the job finished without an error within the wait. A job still
// running when the wait is over has failed: its error is not set yet, and a
// read has no text.
bool finish(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

} // namespace

bool Keyring::present()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

std::optional<QString> Keyring::read(const QString& programDir, const SyncAccount& account)
{
    if (!present())
        return std::nullopt;
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(keyOf(programDir, account));
    if (!finish(job))
        return std::nullopt;
    return job.textData();
}

bool Keyring::write(const QString& programDir, const SyncAccount& account, const QString& password)
{
    if (!present())
        return false;
    QKeychain::WritePasswordJob job(kService);
    job.setInsecureFallback(false); // never a file in the clear
    job.setKey(keyOf(programDir, account));
    job.setTextData(password);
    return finish(job);
}

void Keyring::forget(const QString& programDir, const SyncAccount& account)
{
    if (!present())
        return;
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(keyOf(programDir, account));
    finish(job);
}
