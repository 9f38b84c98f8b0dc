#pragma once
// What every part of the main window shares: the seams the window was made
// with, the window the parts' controls stand on, and the one way of telling
// the user that a file failed.

#include "records/FileStore.h"
#include "records/Status.h"
#include "shellrules/SyncSchedule.h"
#include "widgets/Services.h"

#include <QString>
#include <QWidget>

struct MainFormSeams {
    QString programDir;    // the directory holding the data (shellrules/ProgramLocation.h)
    Clock* clock = nullptr;
    Services* services = nullptr;
    records::FileStore* files = nullptr; // every read and write of a data file goes through it
    QString sharedSkinDir; // the installed program's own skin folder; empty when portable
    QString calendarHelper; // the calendar helper, which reads and writes iCalendar files (icalendar/CalendarHelper.h)
    QString syncProgram;    // the sync program (app/SyncCommand.h); empty when there is none
    SyncDelays syncDelays;  // when the window's sync rounds run (app/SyncRounds.h)
};

class FormContext {
public:
    FormContext(MainFormSeams seams, QWidget* window) : m_seams(std::move(seams)), m_window(window) {}

    const MainFormSeams& seams() const { return m_seams; }
    records::FileStore& files() const { return *m_seams.files; }
    const QString& programDir() const { return m_seams.programDir; }
    Clock& clock() const { return *m_seams.clock; }
    Services& services() const { return *m_seams.services; }
    // The main window: the parent of every part's controls and of its messages.
    QWidget* window() const { return m_window; }

    // Tells the user a file could not be written or read, with the file and the reason.
    void reportFileFailure(const QString& what, const QString& path, const QString& reason) const;
    // Tells the user that a file could not be read, unless the data directory's
    // failure was told at start-up already: one message for one fault.
    void reportReadFailure(const QString& what, const records::Status& status) const;

    // The program directory cannot hold data, for `reason`: told once at start-up.
    void setDataDirectoryFailed(const QString& reason)
    {
        m_dataDirectoryFailed = true;
        m_dataDirectoryReason = reason;
    }
    bool dataDirectoryFailed() const { return m_dataDirectoryFailed; }
    const QString& dataDirectoryReason() const { return m_dataDirectoryReason; }

    // The control named `name` among the window's children; the window made it
    // from the layout table.
    template <class T>
    T* control(const char* name) const
    {
        T* found = m_window->findChild<T*>(QString::fromUtf8(name));
        Q_ASSERT(found);
        return found;
    }

private:
    MainFormSeams m_seams;
    QWidget* m_window;
    bool m_dataDirectoryFailed = false;
    QString m_dataDirectoryReason;
};
