#pragma once
// One run of the sync program (zizidoza-sync) for the window, without
// blocking it: the password goes to its standard input, never on its command
// line; `finished` comes from the event loop once it has ended. It ends with
// the window's process (it is started with kSyncParentVariable), and is killed
// by cancel() or when this object goes.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

class SyncProgramRun final : public QObject {
    Q_OBJECT
public:
    explicit SyncProgramRun(QObject* parent = nullptr);
    ~SyncProgramRun() override;

    // Starts `program` with `arguments`, `password` (when not empty) as the
    // one line of its standard input. False while another run goes on.
    bool start(const QString& program, const QStringList& arguments, const QString& password);
    bool running() const { return m_process != nullptr; }
    // Kills the run; `finished` does not come.
    void cancel();

signals:
    // `exitStatus` is -1 when it could not be started or did not exit by
    // itself; `output` its standard output, `errors` its error output.
    void finished(int exitStatus, const QByteArray& output, const QString& errors);

private:
    void end(int exitStatus);

    QProcess* m_process = nullptr;
};
