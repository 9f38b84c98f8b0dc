#include "app/SyncProgramRun.h"

#include "app/SyncCommand.h"

#include <QProcess>

SyncProgramRun::SyncProgramRun(QObject* parent) : QObject(parent) {}

SyncProgramRun::~SyncProgramRun()
{
    cancel();
}

bool SyncProgramRun::start(const QString& program, const QStringList& arguments, const QString& password)
{
    if (m_process)
        return false;
    m_process = new QProcess(this);
    endWithThisProcess(*m_process);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(-1);
    });
    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        end(status == QProcess::NormalExit ? exitCode : -1);
    });
    m_process->start(program, arguments);
    if (m_process) {
        if (!password.isEmpty())
            m_process->write(password.toUtf8() + '\n');
        m_process->closeWriteChannel();
    }
    return true;
}

void SyncProgramRun::cancel()
{
    if (!m_process)
        return;
    QProcess* process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    process->kill();
    process->waitForFinished(1000);
    process->deleteLater();
}

void SyncProgramRun::end(int exitStatus)
{
    if (!m_process)
        return;
    QProcess* process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    const QByteArray output = process->readAllStandardOutput();
    QString errors = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
    if (exitStatus == -1 && errors.isEmpty())
        errors = process->errorString();
    process->deleteLater();
    emit finished(exitStatus, output, errors);
}
