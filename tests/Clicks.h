#pragma once
// Driving the main window's controls by name, as a user's mouse does, and
// picking the program's messages out of what the recording services saw.

#include "Fakes.h"

#include "app/MonthGrid.h"

#include <QListWidget>
#include <QTest>

// A press and release of `button` in the middle of the control named `name`.
inline void release(MainForm& form, const QString& name, Qt::MouseButton button = Qt::LeftButton)
{
    auto* control = form.findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QTest::mouseClick(control, button);
}

// The day cell that shows `day` in the month the form displays; -1 when none does.
inline int cellOfDay(const MainForm& form, int day)
{
    return markerCell(monthCaptions(state(form).nYear, state(form).nMonth), day);
}

inline QString dayCellName(int cell)
{
    return QStringLiteral("lblDay(%1)").arg(cell);
}

inline void clickListLine(QListWidget* list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// How many messages the program showed whose text contains `part`.
inline int messagesContaining(const RecordingServices& services, const QString& part)
{
    int n = 0;
    for (const RecordedMessage& m : services.messages)
        if (m.text.contains(part))
            ++n;
    return n;
}

// Messages telling of a file that could not be read or written.
inline int fileFailureMessages(const RecordingServices& services)
{
    return messagesContaining(services, QStringLiteral("できませんでした"));
}
