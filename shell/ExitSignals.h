#pragma once
// The signals that ask a program to end (SIGTERM at shutdown or from kill,
// SIGINT from a terminal's Ctrl+C, SIGHUP when the terminal goes), turned into
// a Qt signal delivered by the event loop, so that the program ends as it does
// when its window closes.
//
// The handler only writes a byte to a pipe, which is all a signal handler may
// safely do; a QSocketNotifier on the pipe's other end emits `requested` on the
// main thread.

#include <QObject>

class QSocketNotifier;

class ExitSignals final : public QObject {
    Q_OBJECT
public:
    // Takes SIGTERM, SIGINT and SIGHUP for the life of the process: one object
    // only. When the pipe cannot be made, the signals keep their default action.
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

signals:
    // One of the signals arrived; emitted once however many arrive.
    void requested();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
    bool m_emitted = false;
};
