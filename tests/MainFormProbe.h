#pragma once
// The one way into MainForm's private state, for tests. It reads, as values,
// what the window does not show in full: the displayed month, the selected day
// and its slots, the cell last right-clicked, the settings. And it hands out the
// selected day's slots to change in memory without a save, which the window
// itself never leaves (every change is saved at once): the tests of the saves on
// leaving a day and at exit start from such a day. Controls are found by their
// object names instead.

#include "app/MainForm.h"

class MainFormProbe {
public:
    struct State {
        qint16 nYear;
        qint16 nMonth;
        qint16 nDay;
        qint16 nCount;
        qint16 lNomber;
        DayRecord dayRec;
        SettingsRecord settings;
    };
    static State state(const MainForm& form)
    {
        return {form.nYear, form.nMonth, form.nDay, form.nCount, form.lNomber, form.dayRec, form.settings};
    }
    // The selected day's slots, changed in memory only, as if by an edit whose
    // save has not run yet.
    static DayRecord& unsavedDay(MainForm& form) { return form.dayRec; }
};

// The run state of `form` now; const, so that nothing is written to a copy by mistake.
inline const MainFormProbe::State state(const MainForm& form)
{
    return MainFormProbe::state(form);
}
