#include "app/MainForm.h"

#include "app/DayPanel.h"
#include "app/SettingsMenu.h"
#include "app/SyncRounds.h"
#include "app/TrayAndSkin.h"

#include <QAction>

// The menu's item, the settings dialog's result and the changes of entries reach the rounds; the rounds are
// made only when needed, so that a program directory without an account pays
// for nothing of sync.
void MainForm::wireSync()
{
    connect(m_settings->syncNow, &QAction::triggered, this, [this] { sync().syncNow(); });
    // The settings dialog's result.
    connect(m_settings.get(), &SettingsMenu::syncAccountChanged, this, [this](const SyncAccountChange& change) {
        if (change.kind == SyncAccountChange::Kind::SetUp)
            accountChanged(change.passwordForThisRun);
        else if (m_sync)
            m_sync->accountForgotten();
    });
    connect(m_day.get(), &DayPanel::entriesWritten, this, [this] {
        if (m_sync || SyncRounds::accountPresent(m_context.programDir()))
            sync().entriesChanged();
    });
}

SyncRounds& MainForm::sync()
{
    if (!m_sync) {
        m_sync = new SyncRounds(m_context, *m_day, m_context.seams().syncProgram, m_context.seams().syncDelays, this);
        connect(m_sync, &SyncRounds::tipChanged, m_traySkin.get(), &TrayAndSkin::setTipLine);
    }
    return *m_sync;
}

void MainForm::accountChanged(const std::optional<QString>& passwordForThisRun)
{
    sync().accountChanged(passwordForThisRun);
}

void MainForm::syncForCommand(const std::optional<QString>& password, bool allowDeletions,
                              std::function<void(const SyncRoundEnd&)> done)
{
    sync().syncForCommand(password, allowDeletions, std::move(done));
}
