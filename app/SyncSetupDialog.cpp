/*
 * Walks the user from an account form to a finished sync account by running a separate program
 * step by step. A button's handler builds the arguments and hands them to run() with a member
 * function that will take the answer; the dialog is busy until the run ends, then that function
 * turns the answer into status text, prompts or a calendar list. A search has to succeed before OK
 * does anything: it sets m_found, which edits to the form take back. m_trusted carries an accepted
 * certificate fingerprint from one run to the next. Setting up and forgetting end in accept(),
 * with m_change and m_resultText filled in first for the caller.
 */
#include "app/SyncSetupDialog.h"

#include "records/Messages.h"

#include "app/SyncProgramRun.h"
#include "shellrules/SyncAccountFile.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kFieldWidth = 380; // pixels: an address of some length shows whole
constexpr int kCalendarRows = 5;

// Auto-default is turned off because a QPushButton in a dialog otherwise becomes the default as
// soon as it has the focus, and Enter would press it. updateButtons() decides between searching
// and OK as the default instead.
QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(QString::fromUtf8(name));
    made->setAutoDefault(false);
    return made;
}

// Starts hidden, and a hidden panel takes no room in the layout, so the dialog grows only while
// the question is asked.
QFrame* panel(const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromUtf8(name));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setVisible(false);
    return frame;
}

} // namespace

SyncSetupDialog::SyncSetupDialog(QString syncProgram, QString programDir, QWidget* parent)
    : QDialog(parent), m_syncProgram(std::move(syncProgram)), m_programDir(std::move(programDir)),
      m_run(new SyncProgramRun(this))
{
    setObjectName(QStringLiteral("syncSetupDialog"));
    setWindowTitle(msg::kSyncDialogTitle);

    serverAddress = new QLineEdit(this);
    serverAddress->setObjectName(QStringLiteral("serverAddress"));
    serverAddress->setPlaceholderText(QStringLiteral("https://cal.example.com"));
    serverAddress->setMinimumWidth(kFieldWidth);
    userName = new QLineEdit(this);
    userName->setObjectName(QStringLiteral("userName"));
    password = new QLineEdit(this);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(msg::kSyncServerAddress, serverAddress);
    form->addRow(msg::kSyncUserName, userName);
    form->addRow(msg::kSyncPassword, password);

    findCalendars = button("findCalendars", msg::kSyncFindCalendars, this);
    stopRun = button("stopRun", msg::kSyncStop, this);
    stopRun->setVisible(false);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(findCalendars);
    findRow->addWidget(stopRun);
    findRow->addStretch();

    syncStatus = new QLabel(this);
    syncStatus->setObjectName(QStringLiteral("syncStatus"));
    syncStatus->setWordWrap(true);

    certificatePrompt = panel("certificatePrompt", this);
    certificateText = new QLabel(certificatePrompt);
    certificateText->setObjectName(QStringLiteral("certificateText"));
    certificateText->setWordWrap(true);
    certificateText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    trustCertificate = button("trustCertificate", msg::kSyncTrustCertificate, certificatePrompt);
    refuseCertificate = button("refuseCertificate", msg::kSyncStop, certificatePrompt);
    auto* certificateButtons = new QHBoxLayout;
    certificateButtons->addStretch();
    certificateButtons->addWidget(trustCertificate);
    certificateButtons->addWidget(refuseCertificate);
    auto* certificateLayout = new QVBoxLayout(certificatePrompt);
    certificateLayout->addWidget(certificateText);
    certificateLayout->addLayout(certificateButtons);

    auto* calendarCaption = new QLabel(msg::kSyncCalendarToSync, this);
    calendarCaption->setObjectName(QStringLiteral("calendarCaption"));
    calendarList = new QListWidget(this);
    calendarList->setObjectName(QStringLiteral("calendarList"));
    // Room for five lines of text plus the frame on both sides and 8 pixels of slack: with a 16
    // pixel font and a 1 pixel frame, 16 * 5 + 2 * 1 + 8 = 90. The height is fixed so that a long
    // list scrolls rather than stretching the dialog.
    calendarList->setFixedHeight(calendarList->fontMetrics().height() * kCalendarRows + 2 * calendarList->frameWidth() + 8);
    calendarCaption->setBuddy(calendarList);
    newCalendarName = new QLineEdit(this);
    newCalendarName->setObjectName(QStringLiteral("newCalendarName"));
    newCalendarName->setText(QStringLiteral("ZIzidoza"));
    auto* newRow = new QFormLayout;
    newRow->addRow(msg::kSyncNewCalendarName, newCalendarName);

    forgetPrompt = panel("forgetPrompt", this);
    auto* forgetText = new QLabel(msg::kSyncForgetQuestion, forgetPrompt);
    forgetText->setWordWrap(true);
    confirmForget = button("confirmForget", msg::kSyncForget, forgetPrompt);
    keepSync = button("keepSync", msg::kSyncKeep, forgetPrompt);
    auto* forgetButtons = new QHBoxLayout;
    forgetButtons->addStretch();
    forgetButtons->addWidget(confirmForget);
    forgetButtons->addWidget(keepSync);
    auto* forgetLayout = new QVBoxLayout(forgetPrompt);
    forgetLayout->addWidget(forgetText);
    forgetLayout->addLayout(forgetButtons);

    forgetSync = button("forgetSync", msg::kSyncForget, this);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(forgetSync);
    bottom->addStretch();
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(findRow);
    layout->addWidget(syncStatus);
    layout->addWidget(certificatePrompt);
    layout->addWidget(calendarCaption);
    layout->addWidget(calendarList);
    layout->addLayout(newRow);
    layout->addWidget(forgetPrompt);
    layout->addLayout(bottom);
    // As tall as what it shows: the prompts come and go.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // An existing account fills in the address and the user name but not the password, which is
    // why the focus then goes to that field. The calendars are not filled in either: they have to
    // be searched for again before OK is enabled.
    if (const std::optional<SyncAccount> account = readSyncAccount(m_programDir)) {
        m_accountExists = true;
        serverAddress->setText(account->server);
        userName->setText(account->user);
        // The certificate the user trusted for this server, until the address changes.
        m_trusted = account->certificate;
        syncStatus->setText(msg::kSyncAccountNow.arg(account->calendarName.isEmpty() ? account->calendar
                                                                                    : account->calendarName,
                                                    account->server));
    }

    connect(findCalendars, &QPushButton::clicked, this, &SyncSetupDialog::findCalendarsClicked);
    connect(stopRun, &QPushButton::clicked, this, &SyncSetupDialog::stopRunClicked);
    connect(trustCertificate, &QPushButton::clicked, this, &SyncSetupDialog::trustCertificateClicked);
    connect(refuseCertificate, &QPushButton::clicked, this, &SyncSetupDialog::refuseCertificateClicked);
    connect(forgetSync, &QPushButton::clicked, this, &SyncSetupDialog::forgetSyncClicked);
    connect(confirmForget, &QPushButton::clicked, this, &SyncSetupDialog::confirmForgetClicked);
    // The buttons are worked out anew because updateButtons() reads the prompt's visibility;
    // without it searching, OK and forgetting would stay disabled after the prompt is gone.
    connect(keepSync, &QPushButton::clicked, this, [this] {
        forgetPrompt->setVisible(false);
        updateButtons();
    });
    // OK has its own handler instead of the box's accepted signal, since the dialog may close only
    // after the sync program has reported the account set up.
    connect(okButton, &QPushButton::clicked, this, &SyncSetupDialog::okClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textEdited is sent for the user's typing and not for setText(), so filling a field from code
    // does not throw away calendars already found.
    for (QLineEdit* field : {serverAddress, userName, password})
        connect(field, &QLineEdit::textEdited, this, &SyncSetupDialog::formEdited);
    // Trust belongs to a server, so a changed address drops it, while a changed user name or
    // password keeps it.
    connect(serverAddress, &QLineEdit::textEdited, this, [this] { m_trusted.clear(); });
    connect(calendarList, &QListWidget::currentRowChanged, this, &SyncSetupDialog::calendarChosen);
    connect(newCalendarName, &QLineEdit::textEdited, this, &SyncSetupDialog::updateButtons);
    // Connected here once, before run() connects any step, and Qt calls slots in the order of
    // their connection. The dialog is therefore idle again when a step handles its answer, and the
    // step can give the focus to widgets that were disabled during the run.
    connect(m_run, &SyncProgramRun::finished, this, [this] { setBusy(false); });

    // m_found is still false, so this leaves the list empty and sets the first state of all the
    // buttons. It needs every widget to exist.
    showCalendars({});
    (m_accountExists ? password : serverAddress)->setFocus();
}

SyncSetupDialog::~SyncSetupDialog() = default;

// Accepting, rejecting and closing the dialog all come through here, so a run still going is
// cancelled whichever way the dialog ends.
void SyncSetupDialog::done(int result)
{
    m_run->cancel();
    QDialog::done(result);
}

void SyncSetupDialog::findCalendarsClicked()
{
    const QString problem = syncFormProblem(serverAddress->text(), userName->text(), password->text());
    if (!problem.isEmpty()) {
        syncStatus->setText(problem);
        return;
    }
    discover();
}

// Used for the first search and again after a certificate was trusted; the second time m_trusted
// holds the fingerprint just accepted. The prompt is hidden first, so that an old question does
// not stand beside a new run.
void SyncSetupDialog::discover()
{
    certificatePrompt->setVisible(false);
    run(syncDiscoverArguments(m_programDir, serverAddress->text(), userName->text(), m_trusted), password->text(),
        &SyncSetupDialog::discovered);
}

void SyncSetupDialog::discovered(int exitStatus, const QByteArray& output, const QString& errors)
{
    if (ended(exitStatus, errors))
        return;
    const SyncAnswer answer = readSyncAnswer(exitStatus, output);
    const DiscoveryView view = discoveryView(answer);
    syncStatus->setText(view.status);
    // A fingerprint is kept only while the question is on show, so that trusting can only take
    // over what the user has been shown.
    m_pendingFingerprint = view.askCertificate ? answer.fingerprint : QString();
    certificateText->setText(view.certificateText);
    certificatePrompt->setVisible(view.askCertificate);
    // Set before showCalendars(), which fills the list and enables it according to this flag.
    m_found = view.offerCalendars;
    showCalendars(view.calendars);
    // Enter never trusts a certificate by itself.
    if (view.askCertificate)
        refuseCertificate->setFocus();
    else if (m_found)
        calendarList->setFocus();
}

void SyncSetupDialog::trustCertificateClicked()
{
    // The trust is held in this dialog and passed on as an argument. The search is then repeated
    // with the same form, because the run that met the certificate brought no usable answer.
    m_trusted = m_pendingFingerprint;
    m_pendingFingerprint.clear();
    discover();
}

void SyncSetupDialog::refuseCertificateClicked()
{
    m_pendingFingerprint.clear();
    certificatePrompt->setVisible(false);
    syncStatus->setText(msg::kSyncCertificateRefused);
    updateButtons();
}

void SyncSetupDialog::okClicked()
{
    // The row is checked because it indexes m_calendars below, and a list without a selection
    // gives -1.
    if (!m_found || m_busy || calendarList->currentRow() < 0)
        return;
    QString calendar;
    // `calendar` carries one of two things: the trimmed name of a calendar to be made, or the path
    // of one that was found.
    if (newCalendarChosen()) {
        const QString problem = newCalendarProblem(newCalendarName->text(), m_calendars);
        if (!problem.isEmpty()) {
            syncStatus->setText(problem);
            return;
        }
        calendar = newCalendarName->text().trimmed();
    } else {
        calendar = m_calendars[size_t(calendarList->currentRow())].path;
    }
    run(syncSetupArguments(m_programDir, serverAddress->text(), userName->text(), calendar, m_trusted),
        password->text(), &SyncSetupDialog::setUp);
}

void SyncSetupDialog::setUp(int exitStatus, const QByteArray& output, const QString& errors)
{
    if (ended(exitStatus, errors))
        return;
    const SyncAnswer answer = readSyncAnswer(exitStatus, output);
    if (answer.kind == SyncAnswerKind::Done && answer.setUp) {
        SyncAccountChange change;
        change.kind = SyncAccountChange::Kind::SetUp;
        // When the program could not keep the password, the caller gets it for this run. The field
        // still holds what was sent, since the fields are disabled while a run goes on.
        if (!answer.passwordKept)
            change.passwordForThisRun = password->text();
        m_change = change;
        m_resultText = answer.text;
        accept();
        return;
    }
    // A certificate changed since the calendars were found: asked again.
    const DiscoveryView view = discoveryView(answer);
    syncStatus->setText(view.status);
    // Trusting from here goes back through discover(), so the calendars are listed again and OK
    // has to be pressed once more. m_found stays set, but OK is disabled while the prompt shows.
    m_pendingFingerprint = answer.fingerprint;
    certificateText->setText(view.certificateText);
    certificatePrompt->setVisible(view.askCertificate);
    updateButtons();
}

bool SyncSetupDialog::ended(int exitStatus, const QString& errors)
{
    // -1 stands for a run that gave no answer at all. Any other status, also one that is not 0, is
    // left to the caller, which reads the answer from the output.
    if (exitStatus != -1)
        return false;
    syncStatus->setText(msg::kSyncProgramEnded.arg(errors));
    return true;
}

void SyncSetupDialog::forgetSyncClicked()
{
    forgetPrompt->setVisible(true);
    confirmForget->setFocus();
    updateButtons();
}

void SyncSetupDialog::confirmForgetClicked()
{
    forgetPrompt->setVisible(false);
    run(syncForgetArguments(m_programDir), QString(), &SyncSetupDialog::forgotten);
}

void SyncSetupDialog::forgotten(int exitStatus, const QByteArray& output, const QString& errors)
{
    // Covers both a run without an answer (-1) and a program that reported failure; its own words
    // are preferred, with a fixed text when it gave none. The dialog stays open and m_change stays
    // empty.
    if (exitStatus != 0) {
        syncStatus->setText(errors.isEmpty() ? msg::kSyncForgetFailed : errors);
        return;
    }
    m_change = SyncAccountChange{SyncAccountChange::Kind::Forgotten, std::nullopt};
    m_resultText = QString::fromLocal8Bit(output).trimmed();
    accept();
}

void SyncSetupDialog::stopRunClicked()
{
    m_run->cancel();
    // The step is cut off so that a late end of the cancelled run cannot be taken for an answer,
    // and the busy state is ended here without waiting for one.
    disconnect(m_step);
    setBusy(false, msg::kSyncStopped);
    // A setup stopped part way may have written the account already.
    m_accountExists = readSyncAccount(m_programDir).has_value();
    updateButtons();
}

void SyncSetupDialog::formEdited()
{
    // The calendars found belong to the server and user typed before, so OK must not set up one of
    // them with the new entries. A pending certificate question goes for the same reason.
    m_found = false;
    m_pendingFingerprint.clear();
    certificatePrompt->setVisible(false);
    showCalendars({});
}

void SyncSetupDialog::calendarChosen()
{
    updateButtons();
}

void SyncSetupDialog::run(const QStringList& arguments, const QString& secret,
                          void (SyncSetupDialog::*then)(int, const QByteArray&, const QString&))
{
    if (m_syncProgram.isEmpty()) {
        syncStatus->setText(msg::kSyncProgramMissing.arg(QCoreApplication::applicationDirPath()));
        return;
    }
    // One connection per run: the answer goes to the step that asked, and a
    // run stopped before its answer leaves no step behind for the next one.
    disconnect(m_step);
    m_step = connect(m_run, &SyncProgramRun::finished, this,
                     [this, then](int exitStatus, const QByteArray& output, const QString& errors) {
                         // Disconnected before the step runs, so it gets one answer at most, even
                         // when it accepts the dialog and done() cancels the run.
                         disconnect(m_step);
                         (this->*then)(exitStatus, output, errors);
                     });
    // Busy first: a program that cannot start ends the run inside start().
    setBusy(true, msg::kSyncAsking);
    if (!m_run->start(m_syncProgram, arguments, secret)) {
        disconnect(m_step);
        setBusy(false);
    }
}

void SyncSetupDialog::setBusy(bool busy, const QString& status)
{
    // An empty status leaves the label as it is: the end of a run clears the busy state without
    // wiping the text, which the step then replaces.
    m_busy = busy;
    if (!status.isEmpty())
        syncStatus->setText(status);
    stopRun->setVisible(busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    updateButtons();
}

void SyncSetupDialog::showCalendars(const std::vector<SyncAnswerCalendar>& calendars)
{
    // Stored before the list changes, because clearing and selecting can signal a new current row,
    // and updateButtons() then compares that row with the size of m_calendars.
    m_calendars = calendars;
    calendarList->clear();
    if (m_found) {
        for (const SyncAnswerCalendar& calendar : m_calendars)
            calendarList->addItem(calendarCaption(calendar));
        calendarList->addItem(msg::kSyncNewCalendar);
        calendarList->setCurrentRow(0);
    }
    updateButtons();
}

bool SyncSetupDialog::newCalendarChosen() const
{
    // The entry for a new calendar follows those found, so its row equals their number: with two
    // found, rows 0 and 1 are theirs and row 2 is the new one. With none found it is row 0,
    // selected from the start. An empty list has row -1 and never matches.
    return calendarList->currentRow() == int(m_calendars.size());
}

void SyncSetupDialog::updateButtons()
{
    const bool idle = !m_busy;
    // An open question blocks searching and OK until it is answered. isVisible() is also false
    // while the dialog itself is not on screen, so a prompt counts only once the dialog is shown.
    const bool asking = certificatePrompt->isVisible() || forgetPrompt->isVisible();
    for (QLineEdit* field : {serverAddress, userName, password})
        field->setEnabled(idle);
    findCalendars->setEnabled(idle && !asking);
    trustCertificate->setEnabled(idle);
    refuseCertificate->setEnabled(idle);
    calendarList->setEnabled(idle && m_found);
    newCalendarName->setEnabled(idle && m_found && newCalendarChosen());
    okButton->setEnabled(idle && m_found && !asking && calendarList->currentRow() >= 0);
    forgetSync->setEnabled(idle && m_accountExists && !forgetPrompt->isVisible());
    confirmForget->setEnabled(idle);
    keepSync->setEnabled(idle);
    // Enter follows the order of the work: it searches until calendars are found, then confirms.
    findCalendars->setDefault(!m_found);
    okButton->setDefault(m_found);
}
