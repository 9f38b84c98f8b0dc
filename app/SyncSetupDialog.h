#pragma once
// The dialog 「同期の設定」 of the settings menu: the server's address, the
// user name and the password; 「カレンダーを探す」 asks the sync program for
// the user's calendars (the window never speaks to the server itself), to
// pick one or make a new one; OK sets the account up; 「同期をやめる」, once
// confirmed, forgets it. Each run of the sync program goes on while the
// window serves its events, with a busy line and 「中止」. A certificate the
// system does not trust is shown by its SHA-256 fingerprint, and trusted only
// when the user says so here. The password goes to the sync program's
// standard input only. Its rules are shellrules/SyncSetupRules.h.

#include "shellrules/SyncSetupRules.h"

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class SyncProgramRun;

class SyncSetupDialog final : public QDialog {
    Q_OBJECT
public:
    // `syncProgram` is the sync program's path, `programDir` the folder whose
    // account it sets up.
    SyncSetupDialog(QString syncProgram, QString programDir, QWidget* parent = nullptr);
    ~SyncSetupDialog() override;

    // Once accepted: what changed, and what the user is to be told of it.
    const std::optional<SyncAccountChange>& change() const { return m_change; }
    const QString& resultText() const { return m_resultText; }

    QLineEdit* serverAddress = nullptr;
    QLineEdit* userName = nullptr;
    QLineEdit* password = nullptr;
    QPushButton* findCalendars = nullptr;   // カレンダーを探す
    QLabel* syncStatus = nullptr;
    QPushButton* stopRun = nullptr;         // 中止, while the sync program runs
    QWidget* certificatePrompt = nullptr;
    QLabel* certificateText = nullptr;
    QPushButton* trustCertificate = nullptr;  // この証明書を信頼する
    QPushButton* refuseCertificate = nullptr; // 中止
    QListWidget* calendarList = nullptr;    // the calendars found, then 新しいカレンダーを作る
    QLineEdit* newCalendarName = nullptr;
    QPushButton* forgetSync = nullptr;      // 同期をやめる
    QWidget* forgetPrompt = nullptr;
    QPushButton* confirmForget = nullptr;
    QPushButton* keepSync = nullptr;
    QDialogButtonBox* buttons = nullptr;
    QPushButton* okButton = nullptr;

    void done(int result) override;

private:
    void findCalendarsClicked();
    void trustCertificateClicked();
    void refuseCertificateClicked();
    void okClicked();
    void forgetSyncClicked();
    void confirmForgetClicked();
    void stopRunClicked();
    void formEdited();
    void calendarChosen();

    void discover();
    void discovered(int exitStatus, const QByteArray& output, const QString& errors);
    void setUp(int exitStatus, const QByteArray& output, const QString& errors);
    void forgotten(int exitStatus, const QByteArray& output, const QString& errors);
    // A run that could not start or was killed: told; true then.
    bool ended(int exitStatus, const QString& errors);
    // Starts the sync program; the dialog is busy until `then` gets its end.
    void run(const QStringList& arguments, const QString& secret,
             void (SyncSetupDialog::*then)(int, const QByteArray&, const QString&));
    void setBusy(bool busy, const QString& status = QString());
    void showCalendars(const std::vector<SyncAnswerCalendar>& calendars);
    void updateButtons();
    bool newCalendarChosen() const;

    QString m_syncProgram;
    QString m_programDir;
    SyncProgramRun* m_run = nullptr;
    QMetaObject::Connection m_step; // the running step's wait for its answer
    bool m_busy = false;
    bool m_accountExists = false;
    QString m_pendingFingerprint; // shown, not yet trusted
    QString m_trusted;            // trusted in this dialog
    std::vector<SyncAnswerCalendar> m_calendars;
    bool m_found = false;
    std::optional<SyncAccountChange> m_change;
    QString m_resultText;
};
