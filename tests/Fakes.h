#pragma once
// Seams for driving MainForm in tests: a clock the test sets, services that
// record what the program asked for and answer from a queue, and a temporary
// program directory.

#include "MainFormProbe.h"

#include "app/MainForm.h"
#include "widgets/ClickLabel.h"
#include "widgets/Services.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QList>
#include <QQueue>
#include <QTemporaryDir>

#include <array>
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
    bool openUrl(const QUrl& url) override
    {
        openedUrls.append(url);
        return true;
    }
    QRect screenArea() const override { return screen; }
    void endProcess() override { ++ended; }

    QList<RecordedMessage> messages;
    std::function<void()> onMessage; // runs inside a message, as a modal box would let timers run
    QQueue<std::optional<QString>> nextFiles;
    QStringList fileFilters;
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
        form = std::make_unique<MainForm>(MainFormSeams{programDir, &clock, &services, sharedSkinDir});
    }
    MainForm& load()
    {
        form->load();
        return *form;
    }

    FixedClock clock;
    RecordingServices services;
    std::unique_ptr<MainForm> form;
};

// The main window's controls, each found by its object name, under the names
// the program gives them.
struct Controls {
    explicit Controls(const MainForm& form)
    {
        auto named = [&form]<class T>(T*& control, const QString& name) {
            control = form.findChild<T*>(name);
            if (!control)
                qFatal("no control named %s", qPrintable(name));
        };
        named(lblYear, QStringLiteral("lblYear"));
        named(lblMonth, QStringLiteral("lblMonth"));
        for (int i = 0; i < int(lblDay.size()); ++i)
            named(lblDay[i], QStringLiteral("lblDay(%1)").arg(i));
        named(sList, QStringLiteral("sList"));
        named(tMain, QStringLiteral("tMain"));
        named(sHour, QStringLiteral("sHour"));
        named(sMinute, QStringLiteral("sMinute"));
        named(sTitle, QStringLiteral("sTitle"));
        named(Text1, QStringLiteral("Text1"));
        named(TodayM, QStringLiteral("TodayM"));
        named(checkT, QStringLiteral("checkT"));
        named(Oki, QStringLiteral("Oki"));
        for (int i = 0; i < int(Site.size()); ++i)
            named(Site[i], QStringLiteral("Site(%1)").arg(i));
        named(sd, QStringLiteral("sd"));
        named(sett, QStringLiteral("sett"));
        named(check1, QStringLiteral("check1"));
        named(check2, QStringLiteral("check2"));
        named(check3, QStringLiteral("check3"));
        named(uskin, QStringLiteral("uskin"));
        named(Nomal, QStringLiteral("Nomal"));
        named(skinOpen, QStringLiteral("skinOpen"));
        named(Check4, QStringLiteral("Check4"));
        named(loginStart, QStringLiteral("loginStart"));
        named(task, QStringLiteral("task"));
        named(Hukki, QStringLiteral("Hukki"));
        named(VerJ, QStringLiteral("VerJ"));
        named(Qu, QStringLiteral("Qu"));
    }

    QLabel* lblYear = nullptr;
    QLabel* lblMonth = nullptr;
    std::array<ClickLabel*, 37> lblDay{};
    QListWidget* sList = nullptr;
    QPlainTextEdit* tMain = nullptr;
    QLineEdit* sHour = nullptr;
    QLineEdit* sMinute = nullptr;
    QLineEdit* sTitle = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QWidget* TodayM = nullptr;
    QTimer* checkT = nullptr;
    QMenu* Oki = nullptr;
    std::array<QAction*, 10> Site{};
    QAction* sd = nullptr;
    QMenu* sett = nullptr;
    QAction* check1 = nullptr;
    QAction* check2 = nullptr;
    QAction* check3 = nullptr;
    QMenu* uskin = nullptr;
    QAction* Nomal = nullptr;
    QAction* skinOpen = nullptr;
    QAction* Check4 = nullptr;
    QAction* loginStart = nullptr;
    QMenu* task = nullptr;
    QAction* Hukki = nullptr;
    QAction* VerJ = nullptr;
    QAction* Qu = nullptr;
};

inline Controls ui(const MainForm& form)
{
    return Controls(form);
}
