// Helper of the saved-at-once test: runs the main window on a program directory,
// adds an entry and toggles a mark as a user does, prints "ready" on standard
// output and then waits, handling events, until it is killed.
//
//   savedatonce_host <program directory>
//
// The clock stands at 20 December 2026, 08:59; the entry is 14:15 "歯医者", the
// mark that of the cell showing the 24th.

#include "WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: savedatonce_host <program directory>\n", stderr);
        return 2;
    }
    FormHarness h(QString::fromLocal8Bit(argv[1]), QDateTime(QDate(2026, 12, 20), QTime(8, 59)));
    MainForm& form = h.load();
    ui(form).sHour->setText(QStringLiteral("14"));
    ui(form).sMinute->setText(QStringLiteral("15"));
    ui(form).sTitle->setText(QStringLiteral("歯医者"));
    ui(form).Text1->setPlainText(QStringLiteral("保険証"));
    release(form, QStringLiteral("Command1"));
    release(form, dayCellName(cellOfDay(form, 24)), Qt::RightButton);
    if (!h.services.messages.isEmpty())
        return 1;
    static const char kReady[] = "ready\n";
    if (::write(STDOUT_FILENO, kReady, sizeof kReady - 1) != sizeof kReady - 1)
        return 1;
    return app.exec();
}
