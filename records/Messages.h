#pragma once
// Every text the program shows the user, in one place: the messages and their
// titles, the menus' captions, the refusals, the command line's answers. A
// text holding %1, %2 ... is filled in with QString::arg. Messages break their
// lines with "\r\n", as stored texts do; the command line's texts go to a
// terminal and break them with "\n". The layout table (widgets/Layout.h) keeps
// the captions of the controls it places, and the calendar layer the texts of
// its reports (icalendar/ReportText.h).
//
// Each text is declared here, with what its placeholders hold, and written out in
// records/Messages.cpp.
//
// Tests write out the texts they expect themselves, so that a changed text is caught.

#include <QString>

namespace msg {

// ---- the disk (records/) ----
extern const QString kNoWriteThroughLink;
extern const QString kCannotMakeFolder;
extern const QString kUnreadFileRefusal;
// The INI file of the newer settings (shellrules/IniSettings.h).
extern const QString kNoTemporaryCopy;
extern const QString kNotIniRefusal;
// Why a FIFO, a device or a socket is not read, worded as the system words its reasons.
extern const QString kNotRegularFile;
// %1: the field ("見出し"), %2: the characters named, each in 「」.
extern const QString kOutsideCp932;
extern const QString kAndMore;
// A character named in kOutsideCp932: %1 the character, or its code point in hexadecimal.
extern const QString kQuotedCharacter;
extern const QString kQuotedCodePoint;

// ---- the day's entries (schedule/) ----
extern const QString kHeadingField;
extern const QString kContentField;
extern const QString kDayFull;
extern const QString kNoHeading;
// %1: the field, %2 and %3: the most half-width and full-width characters, %4: kLineBreaksCount or nothing.
extern const QString kTooLong;
extern const QString kLineBreaksCount;
// %1 and %2: the largest hour and minute.
extern const QString kNotATime;
extern const QString kHourSuffix;
extern const QString kMinuteSuffix;
extern const QString kYearSuffix;
extern const QString kMonthSuffix;
extern const QString kReminderDue;
extern const QString kRemindersMissed;
// %1 month, %2 day, %3 hour, %4 minute, %5 heading.
extern const QString kMissedReminderLine;
extern const QString kStartupNotice;
extern const QString kStartupNoticeTitle;

// ---- the window's messages (app/) ----
extern const QString kDaySaveFailed;
extern const QString kDayReadFailed;
extern const QString kUnreadDayUnchangeable;
extern const QString kMarksSaveFailed;
extern const QString kMarksReadFailed;
extern const QString kUnreadMarksUnchangeable;
extern const QString kSettingsSaveFailed;
extern const QString kSettingsReadFailed;
extern const QString kHolidaySettingSaveFailed;
extern const QString kHolidaySettingReadFailed;
extern const QString kFavouritesSaveFailed;
extern const QString kFavouritesReadFailed;
extern const QString kDataCannotBeSaved;
extern const QString kAutostartSaveFailed;
extern const QString kAutostartRemoveFailed;
extern const QString kCalendarFilter;

// ---- the menus (app/) ----
extern const QString kFavouritesMenu;
extern const QString kNoSiteCaption;
extern const QString kEditSites;
extern const QString kSettingsMenu;
extern const QString kNotifyOnTime;
extern const QString kNotifyAtStart;
extern const QString kDeletePrevDay;
extern const QString kShowHolidays;
extern const QString kUseSkin;
extern const QString kNormalSkin;
extern const QString kOpenSkin;
extern const QString kCompactView;
extern const QString kExportCalendar;
extern const QString kImportCalendar;
extern const QString kStartAtLogin;
extern const QString kTrayMenu;
extern const QString kRestore;
extern const QString kAbout;
extern const QString kQuit;
// The program's filter "スキンデータ(*.skn)|*.skn", as Qt writes filters.
extern const QString kSkinFileFilter;

// ---- the dialogs (shell/) ----
extern const QString kSiteDialogCaption;
extern const QString kAboutBoxCaption;
extern const QString kSiteNameField;
extern const QString kAddressField;
// The kinds the file dialogs' type column names (Qt's file icon provider).
extern const QString kFolderKind;
extern const QString kDriveKind;
extern const QString kFileKind;
// %1: the file name's extension.
extern const QString kFileOfKind;

// ---- the program's run and its commands (app/) ----
// %1: the program directory.
extern const QString kDirectoryInUse;
extern const QString kImportWhileBusy;
// %1: the program directory.
extern const QString kImportHolderUnreachable;
extern const QString kImportUnanswered;
// %1: the file, %2: the reason.
extern const QString kCannotReadFile;
// A start, and an import, that find the program directory's lock file unusable.
// %1: the lock file, %2: the reason (one of the three below, or the system's).
extern const QString kLockFileUnusable;
extern const QString kImportLockFileUnusable;
// %1: the program directory.
extern const QString kSyncWhileRunning;
extern const QString kSyncUnanswered;
extern const QString kSyncWhileBusy;
// The settings menu's item, and the password asked for where there is no keyring.
extern const QString kSyncNow;
extern const QString kSyncPasswordTitle;
extern const QString kSyncPasswordPrompt;
// The summary of 「今すぐ同期」 when that password was not given.
extern const QString kSyncPasswordDeclined;
// %1: the folder it was looked for in.
extern const QString kSyncProgramMissing;
// %1: the system's reason.
extern const QString kSyncProgramEnded;
// Told once when no round has succeeded for a day; the round's summary follows it.
extern const QString kSyncWithoutSuccess;
// The tray tip's sync line (shellrules/SyncSchedule.h). %1: uploads done, %2: of all.
extern const QString kSyncTipProgress;
// %1: the last successful round's local date and time.
extern const QString kSyncTipLast;
extern const QString kSyncTipNever;
// ---- the sync dialog of the settings menu (app/SyncSetupDialog.h, shellrules/SyncSetupRules.h) ----
// Shown in the dialog's own lines, which break with "\n".
extern const QString kSyncSetupMenu;
extern const QString kSyncDialogTitle;
extern const QString kSyncServerAddress;
extern const QString kSyncUserName;
extern const QString kSyncPassword;
extern const QString kSyncFindCalendars;
extern const QString kSyncStop;
extern const QString kSyncTrustCertificate;
extern const QString kSyncCalendarToSync;
extern const QString kSyncNewCalendar;
extern const QString kSyncNewCalendarName;
extern const QString kSyncForget;
extern const QString kSyncKeep;
extern const QString kSyncForgetQuestion;
// %1: the calendar, %2: the server.
extern const QString kSyncAccountNow;
extern const QString kSyncAsking;
extern const QString kSyncStopped;
extern const QString kSyncCertificateRefused;
extern const QString kSyncForgetFailed;
extern const QString kSyncNoAddress;
extern const QString kSyncUnsafeAddress;
extern const QString kSyncNoUser;
extern const QString kSyncNoPassword;
extern const QString kSyncPasswordLineBreak;
extern const QString kSyncNoCalendarName;
// %1: the name typed.
extern const QString kSyncCalendarExists;
// A calendar in the list: %1 its name, %2 its path on the server.
extern const QString kSyncCalendarCaption;
extern const QString kSyncNoCalendars;
// %1: how many.
extern const QString kSyncCalendarsFound;
extern const QString kSyncCertificateUntrusted;
extern const QString kSyncLoginRefused;
// %1: what the sync program said.
extern const QString kSyncUnreachable;
extern const QString kSyncNoServer;
// %1: the sync program's exit status.
extern const QString kSyncAnswerUnreadable;
// %1: the fingerprint, as two lines.
extern const QString kSyncCertificateCheck;
// The lock file's reasons (kLockFileUnusable's %2).
extern const QString kLockFileIsLink;
extern const QString kLockFileNotRegular;
extern const QString kLockFileKeptReplaced;
// The running program's answer to a handed-over import, or sync round, when it takes none.
extern const QString kImportNotTaken;
extern const QString kSyncNotTaken;
extern const QString kImportWhileCalendarBusy;
// %1: the largest file in MiB.

// ---- the calendar helper (icalendar/CalendarHelper.h): an import's refusals, an export's failures ----
extern const QString kImportOverLimits;
extern const QString kImportMalformed;
extern const QString kExportOverLimits;
extern const QString kExportMalformed;
// %1: the helper's path, %2: the system's reason.
extern const QString kHelperNotStarted;

// On a Wayland session where no X server answers: on the error output and as a
// desktop notification (shell/MissingXWayland.h).
extern const QString kXWaylandMissing;

// ---- the command line (shellrules/); texts for a terminal ----
extern const QString kUsage;
// %1: why the command line was refused.
extern const QString kRefusedCommandLine;
// %1: the option.
extern const QString kOptionWithoutValue;
// %1: the option as typed.
extern const QString kUnknownOption;
// %1: the files given, with spaces between.
extern const QString kOneFileOnly;
// %1: the file given.
extern const QString kFileWithCalendarOption;
extern const QString kEmptyFileArgument;
// %1: the option's name.
extern const QString kOptionTwice;
extern const QString kExportWithImport;
extern const QString kSyncWithOthers;
extern const QString kSyncOptionsAlone;
extern const QString kSyncForgetAlone;
extern const QString kSetupOptionsWithSync;
extern const QString kAllowDeletionsWithoutSync;
extern const QString kSetupWithoutAddress;
extern const QString kSetupWithoutUser;
extern const QString kSetupWithoutPassword;
extern const QString kSpanWithoutExport;
// %1: the option's name.
extern const QString kEmptyFileName;
// %1: the option's name, %2: what was typed.
extern const QString kNotADay;

} // namespace msg
