#pragma once
// Seams for driving MainForm in tests: a clock the test sets, services that
// record what the program asked for and answer from a queue, and a temporary
// program directory.

#include "app/MainForm.h"
#include "widgets/Services.h"

#include <QDir>
#include <QList>
#include <QQueue>
#include <QTemporaryDir>

#include <functional>

#include <memory>

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_now(std::move(at)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime at) { m_now = std::move(at); }
    void advanceMinutes(int minutes) { m_now = m_now.addSecs(60 * minutes); }

private:
    QDateTime m_now;
};

struct RecordedMessage {
    QString text;
    QString title;
    MessageIcon icon;
};

class RecordingServices final : public Services {
public:
    void showMessage(QWidget*, const QString& text, const QString& title, MessageIcon icon) override
    {
        messages.append({text, title, icon});
        if (onMessage)
            onMessage();
    }
    std::optional<QString> chooseFileToOpen(QWidget*, const QString& filter) override
    {
        fileFilters.append(filter);
        if (nextFiles.isEmpty())
            return std::nullopt;
        return nextFiles.dequeue();
    }
    std::optional<QString> chooseFileToSave(QWidget*, const QString& filter, const QString& suggestedName,
                                            const QString&) override
    {
        fileFilters.append(filter);
        suggestedNames.append(suggestedName);
        if (nextFiles.isEmpty())
            return std::nullopt;
        return nextFiles.dequeue();
    }
    bool openUrl(const QUrl& url) override
    {
        openedUrls.append(url);
        return true;
    }
    QRect screenArea() const override { return screen; }
    void endProcess() override { ++ended; }

    QList<RecordedMessage> messages;
    std::function<void()> onMessage; // runs inside a message, as a modal box would let timers run
    QQueue<std::optional<QString>> nextFiles; // answers of the file dialogs, open and save
    QStringList fileFilters;
    QStringList suggestedNames; // offered by the file-save dialog
    QList<QUrl> openedUrls;
    QRect screen{0, 0, 1024, 768};
    int ended = 0;
};

// A program directory in a temporary place, with its data directories.
class ProgramDir {
public:
    ProgramDir()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("user/check"));
        QDir(m_dir.path()).mkpath(QStringLiteral("skin"));
    }
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
};

// A MainForm on the given program directory and clock, loaded (its start-up run).
struct FormHarness {
    // `sharedSkinDir`: the installed layout's shared skin folder; empty for a portable one.
    FormHarness(const QString& programDir, QDateTime at, const QString& sharedSkinDir = QString())
        : clock(std::move(at))
    {
        form = std::make_unique<MainForm>(MainFormSeams{programDir, &clock, &services, &files, sharedSkinDir});
    }
    MainForm& load()
    {
        form->load();
        return *form;
    }

    FixedClock clock;
    RecordingServices services;
    records::FileStore files;
    std::unique_ptr<MainForm> form;
};
