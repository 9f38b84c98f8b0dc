#pragma once
// Every text the program shows the user, in one place: the messages and their
// titles, the menus' captions, the refusals, the command line's answers. A
// text holding %1, %2 ... is filled in with QString::arg. Messages break their
// lines with "\r\n", as stored texts do; the command line's texts go to a
// terminal and break them with "\n". The layout table (widgets/Layout.h) keeps
// the captions of the controls it places, and the calendar layer the texts of
// its reports (icalendar/ReportText.h).
//
// Tests write out the texts they expect themselves, so that a changed text is caught.

#include <QString>

namespace msg {

// ---- the disk (records/) ----
inline const QString kNoWriteThroughLink = QStringLiteral("シンボリックリンクには書き込みません");
inline const QString kCannotMakeFolder = QStringLiteral("フォルダーを作成できません");
inline const QString kUnreadFileRefusal = QStringLiteral("読み込めなかったファイルは上書きしません");
// The INI file of the newer settings (shellrules/IniSettings.h).
inline const QString kNoTemporaryCopy = QStringLiteral("一時ファイルを作れません");
inline const QString kNotIniRefusal = QStringLiteral("INI ファイルとして読めないので上書きしません");
// Why a FIFO, a device or a socket is not read, worded as the system words its reasons.
inline const QString kNotRegularFile = QStringLiteral("Not a regular file");
// %1: the field ("見出し"), %2: the characters named, each in 「」.
inline const QString kOutsideCp932 = QStringLiteral("%1に保存できない文字があります：%2\r\n別の文字に置き換えてください。");
inline const QString kAndMore = QStringLiteral("など");
// A character named in kOutsideCp932: %1 the character, or its code point in hexadecimal.
inline const QString kQuotedCharacter = QStringLiteral("「%1」");
inline const QString kQuotedCodePoint = QStringLiteral("「U+%1」");

// ---- the day's entries (schedule/) ----
inline const QString kHeadingField = QStringLiteral("見出し");
inline const QString kContentField = QStringLiteral("内容");
inline const QString kDayFull = QStringLiteral("これ以上予定を登録できません。");
inline const QString kNoHeading = QStringLiteral("見出しがありません");
// %1: the field, %2 and %3: the most half-width and full-width characters, %4: kLineBreaksCount or nothing.
inline const QString kTooLong = QStringLiteral("%1が長すぎて登録できません。\r\n%1は半角で%2文字、全角で%3文字まで登録できます%4。");
inline const QString kLineBreaksCount = QStringLiteral("（改行は半角2文字に数えます）");
// %1 and %2: the largest hour and minute.
inline const QString kNotATime = QStringLiteral("時刻が正しくありません。\r\n時は0から%1、分は0から%2の整数で入力してください。");
inline const QString kHourSuffix = QStringLiteral("時");
inline const QString kMinuteSuffix = QStringLiteral("分   ");
inline const QString kYearSuffix = QStringLiteral("年");
inline const QString kMonthSuffix = QStringLiteral("月");
inline const QString kReminderDue = QStringLiteral("予定の時間になりました。\r\n");
inline const QString kRemindersMissed =
    QStringLiteral("コンピューターのスリープ中または時計の変更により、次の予定の時間が過ぎていました。");
// %1 month, %2 day, %3 hour, %4 minute, %5 heading.
inline const QString kMissedReminderLine = QStringLiteral("\r\n%1月%2日 %3時%4分 %5");
inline const QString kStartupNotice = QStringLiteral("今日の予定です。");
inline const QString kStartupNoticeTitle = QStringLiteral("今日の予定");

// ---- the window's messages (app/) ----
inline const QString kDaySaveFailed = QStringLiteral("予定を保存できませんでした。");
inline const QString kDayReadFailed = QStringLiteral("予定を読み込めませんでした。");
inline const QString kUnreadDayUnchangeable = QStringLiteral("この日の予定は読み込めなかったため、変更できません。");
inline const QString kMarksSaveFailed = QStringLiteral("印を保存できませんでした。");
inline const QString kMarksReadFailed = QStringLiteral("印を読み込めませんでした。");
inline const QString kUnreadMarksUnchangeable = QStringLiteral("この月の印は読み込めなかったため、変更できません。");
inline const QString kSettingsSaveFailed = QStringLiteral("設定を保存できませんでした。");
inline const QString kSettingsReadFailed = QStringLiteral("設定を読み込めませんでした。");
inline const QString kHolidaySettingSaveFailed = QStringLiteral("祝日の表示の設定を保存できませんでした。");
inline const QString kHolidaySettingReadFailed = QStringLiteral("祝日の表示の設定を読み込めませんでした。");
inline const QString kFavouritesSaveFailed = QStringLiteral("お気に入りを保存できませんでした。");
inline const QString kFavouritesReadFailed = QStringLiteral("お気に入りを読み込めませんでした。");
inline const QString kDataCannotBeSaved = QStringLiteral("データを保存できません。");
inline const QString kAutostartSaveFailed = QStringLiteral("ログイン時に起動する設定を保存できませんでした。");
inline const QString kAutostartRemoveFailed = QStringLiteral("ログイン時に起動する設定を削除できませんでした。");
inline const QString kCalendarFilter = QStringLiteral("iCalendar ファイル (*.ics);;すべてのファイル (*)");

// ---- the menus (app/) ----
inline const QString kFavouritesMenu = QStringLiteral("お気に入り");
inline const QString kNoSiteCaption = QStringLiteral("(なし)");
inline const QString kEditSites = QStringLiteral("追加・削除");
inline const QString kSettingsMenu = QStringLiteral("設定");
inline const QString kNotifyOnTime = QStringLiteral("予定の時間になったら知らせる");
inline const QString kNotifyAtStart = QStringLiteral("起動時に予定を知らせる");
inline const QString kDeletePrevDay = QStringLiteral("日付が変わったら前日のデータを削除する");
inline const QString kShowHolidays = QStringLiteral("祝日を表示する");
inline const QString kUseSkin = QStringLiteral("スキンを使う");
inline const QString kNormalSkin = QStringLiteral("通常");
inline const QString kOpenSkin = QStringLiteral("開く");
inline const QString kCompactView = QStringLiteral("ミニサイズ表示");
inline const QString kExportCalendar = QStringLiteral("予定を書き出す…");
inline const QString kImportCalendar = QStringLiteral("予定を読み込む…");
inline const QString kStartAtLogin = QStringLiteral("ログイン時に起動する");
inline const QString kTrayMenu = QStringLiteral("タスクトレイ");
inline const QString kRestore = QStringLiteral("元に戻す");
inline const QString kAbout = QStringLiteral("バージョン情報");
inline const QString kQuit = QStringLiteral("終了");
// The program's filter "スキンデータ(*.skn)|*.skn", as Qt writes filters.
inline const QString kSkinFileFilter = QStringLiteral("スキンデータ(*.skn)");

// ---- the dialogs (shell/) ----
inline const QString kSiteDialogCaption = QStringLiteral("サイトの追加");
inline const QString kAboutBoxCaption = QStringLiteral("バージョン情報");
inline const QString kSiteNameField = QStringLiteral("サイト名");
inline const QString kAddressField = QStringLiteral("アドレス");
// The kinds the file dialogs' type column names (Qt's file icon provider).
inline const QString kFolderKind = QStringLiteral("フォルダー");
inline const QString kDriveKind = QStringLiteral("ドライブ");
inline const QString kFileKind = QStringLiteral("ファイル");
// %1: the file name's extension.
inline const QString kFileOfKind = QStringLiteral("%1 ファイル");

// ---- the program's run and its commands (app/) ----
// %1: the program directory.
inline const QString kDirectoryInUse = QStringLiteral("このプログラムフォルダーは、ほかで動いている ZIzidoza が使用中です。\r\n%1\r\n"
                                                      "そちらを終了してから起動してください。");
inline const QString kImportWhileBusy =
    QStringLiteral("起動中の ZIzidoza でメッセージかダイアログが開いているため、読み込めませんでした。何も変えていません。\n"
                   "それを閉じてから、もう一度読み込んでください。");
// %1: the program directory.
inline const QString kImportHolderUnreachable =
    QStringLiteral("このプログラムフォルダーは、ほかで動いている ZIzidoza が使用中ですが、そちらに読み込みを頼めませんでした。"
                   "何も変えていません。\n%1\nそちらを終了してから、もう一度読み込んでください。");
inline const QString kImportUnanswered = QStringLiteral("起動中の ZIzidoza にファイルを渡しましたが、返事がありませんでした。"
                                                        "読み込まれたかどうかは、ZIzidoza を起動して確かめてください。");
// %1: the file, %2: the reason.
inline const QString kCannotReadFile = QStringLiteral("ファイルを読めません（%1: %2）。");
// A start, and an import, that find the program directory's lock file unusable.
// %1: the lock file, %2: the reason (one of the three below, or the system's).
inline const QString kLockFileUnusable = QStringLiteral("このプログラムフォルダーのロックファイルを開けません。\r\n%1\r\n%2");
inline const QString kImportLockFileUnusable =
    QStringLiteral("このプログラムフォルダーのロックファイルを開けません。何も変えていません。\n%1\n%2");
// %1: the program directory.
inline const QString kSyncWhileRunning =
    QStringLiteral("このプログラムフォルダーは、ほかで動いている ZIzidoza が使用中ですが、そちらに同期を頼めませんでした。"
                   "何も変えていません。\n%1\nそちらを終了してから、もう一度同期してください。");
inline const QString kSyncUnanswered = QStringLiteral("起動中の ZIzidoza に同期を頼みましたが、返事がありませんでした。"
                                                      "同期されたかどうかは、ZIzidoza で確かめてください。");
inline const QString kSyncWhileBusy =
    QStringLiteral("起動中の ZIzidoza でメッセージかダイアログが開いているため、同期しませんでした。何も変えていません。\n"
                   "それを閉じてから、もう一度同期してください。");
// The settings menu's item, and the password asked for where there is no keyring.
inline const QString kSyncNow = QStringLiteral("今すぐ同期");
inline const QString kSyncPasswordTitle = QStringLiteral("同期のパスワード");
inline const QString kSyncPasswordPrompt =
    QStringLiteral("カレンダーサーバーのパスワード（キーリングがないため、このプログラムを終えるまでだけ覚えておきます）:");
// %1: the folder it was looked for in.
inline const QString kSyncProgramMissing = QStringLiteral("同期のプログラム zizidoza-sync が見つかりません（%1）。");
// %1: the system's reason.
inline const QString kSyncProgramEnded = QStringLiteral("同期のプログラムが途中で終わりました（%1）。");
// ---- the sync dialog of the settings menu (app/SyncSetupDialog.h, shellrules/SyncSetupRules.h) ----
// Shown in the dialog's own lines, which break with "\n".
inline const QString kSyncSetupMenu = QStringLiteral("同期の設定…");
inline const QString kSyncDialogTitle = QStringLiteral("同期の設定");
inline const QString kSyncServerAddress = QStringLiteral("サーバーのアドレス:");
inline const QString kSyncUserName = QStringLiteral("ユーザー名:");
inline const QString kSyncPassword = QStringLiteral("パスワード:");
inline const QString kSyncFindCalendars = QStringLiteral("カレンダーを探す");
inline const QString kSyncStop = QStringLiteral("中止");
inline const QString kSyncTrustCertificate = QStringLiteral("この証明書を信頼する");
inline const QString kSyncCalendarToSync = QStringLiteral("同期するカレンダー:");
inline const QString kSyncNewCalendar = QStringLiteral("新しいカレンダーを作る");
inline const QString kSyncNewCalendarName = QStringLiteral("新しいカレンダーの名前:");
inline const QString kSyncForget = QStringLiteral("同期をやめる");
inline const QString kSyncKeep = QStringLiteral("戻る");
inline const QString kSyncForgetQuestion =
    QStringLiteral("同期をやめますか？ 同期の設定と記録を消します。予定は、ここでもサーバーでも変えません。");
// %1: the calendar, %2: the server.
inline const QString kSyncAccountNow = QStringLiteral("いまは %2 のカレンダー「%1」と同期しています。");
inline const QString kSyncAsking = QStringLiteral("サーバーに問い合わせています…");
inline const QString kSyncStopped = QStringLiteral("中止しました。");
inline const QString kSyncCertificateRefused = QStringLiteral("証明書を信頼しませんでした。何も変えていません。");
inline const QString kSyncForgetFailed = QStringLiteral("同期の設定を消せませんでした。");
inline const QString kSyncNoAddress = QStringLiteral("サーバーのアドレスを入れてください。");
inline const QString kSyncUnsafeAddress = QStringLiteral("サーバーのアドレスは https で始まるもの（このコンピューターの中のサーバーなら http も）にしてください。");
inline const QString kSyncNoUser = QStringLiteral("ユーザー名を入れてください。");
inline const QString kSyncNoPassword = QStringLiteral("パスワードを入れてください。");
inline const QString kSyncPasswordLineBreak = QStringLiteral("パスワードに改行は使えません。");
inline const QString kSyncNoCalendarName = QStringLiteral("新しいカレンダーの名前を入れてください。");
// %1: the name typed.
inline const QString kSyncCalendarExists = QStringLiteral("カレンダー「%1」はもうあります。一覧から選んでください。");
// A calendar in the list: %1 its name, %2 its path on the server.
inline const QString kSyncCalendarCaption = QStringLiteral("%1（%2）");
inline const QString kSyncNoCalendars = QStringLiteral("カレンダーがありません。新しいカレンダーを作ってください。");
// %1: how many.
inline const QString kSyncCalendarsFound = QStringLiteral("カレンダーが %1 つ見つかりました。同期するカレンダーを選んでください。");
inline const QString kSyncCertificateUntrusted = QStringLiteral("サーバーの証明書は、このコンピューターでは信頼されていません。");
inline const QString kSyncLoginRefused = QStringLiteral("ユーザー名かパスワードが受け付けられませんでした。");
// %1: what the sync program said.
inline const QString kSyncUnreachable = QStringLiteral("%1\nアドレスとネットワークを確かめてから、もう一度探してください。");
inline const QString kSyncNoServer = QStringLiteral("カレンダーサーバーが見つかりませんでした。");
// %1: the sync program's exit status.
inline const QString kSyncAnswerUnreadable = QStringLiteral("同期のプログラムの答えが読めませんでした（終了コード %1）。");
// %1: the fingerprint, as two lines.
inline const QString kSyncCertificateCheck =
    QStringLiteral("サーバーの管理者に、次の指紋がサーバーの証明書のものか確かめてください。\n"
                   "確かめられたときだけ、信頼してください。\n\nSHA-256:\n%1");
inline const QString kLockFileIsLink = QStringLiteral("シンボリックリンクです");
inline const QString kLockFileNotRegular = QStringLiteral("通常のファイルではありません");
inline const QString kLockFileKeptReplaced = QStringLiteral("ロックを取るたびに置き換えられました");
// The running program's answer to a handed-over import when it takes none.
inline const QString kImportNotTaken = QStringLiteral("起動中の ZIzidoza は読み込みを受け付けませんでした。何も変えていません。");
inline const QString kImportWhileCalendarBusy =
    QStringLiteral("起動中の ZIzidoza がほかの予定の読み込みか書き出しをしているため、読み込めませんでした。何も変えていません。\n"
                   "それが終わってから、もう一度読み込んでください。");
// %1: the largest file in MiB.

// ---- the calendar helper (icalendar/CalendarHelper.h): an import's refusals, an export's failures ----
inline const QString kImportOverLimits = QStringLiteral("このファイルは読み込めませんでした（処理が制限を超えました）。");
inline const QString kImportMalformed = QStringLiteral("このファイルは読み込めませんでした（読み込みの結果が壊れていました）。");
inline const QString kExportOverLimits = QStringLiteral("予定を書き出せませんでした（処理が制限を超えました）。");
inline const QString kExportMalformed = QStringLiteral("予定を書き出せませんでした（書き出しの結果が壊れていました）。");
// %1: the helper's path, %2: the system's reason.
inline const QString kHelperNotStarted = QStringLiteral("予定の読み書きをするプログラム %1 を起動できません（%2）。");

// On a Wayland session where no X server answers: on the error output and as a
// desktop notification (shell/MissingXWayland.h).
inline const QString kXWaylandMissing =
    QStringLiteral("ZIzidoza は Wayland のセッションでは XWayland を通して動きますが、XWayland が見つかりません。"
                   "XWayland を入れてから（Debian では xwayland パッケージ）もう一度起動してください。");

// ---- the command line (shellrules/); texts for a terminal ----
inline const QString kUsage =
    QStringLiteral("使い方: zizidoza [オプション] [ファイル]\n"
                   "月のカレンダーと一日の予定を表示し、予定の時刻に知らせます。\n"
                   "ファイルを一つ渡すと（.ics のファイルを開いたとき）、画面に予定を読み込み、\n"
                   "結果をメッセージで知らせます（動いている ZIzidoza があれば、そちらに読み込む）。\n"
                   "\n"
                   "  -h, --help              この説明を表示して終了する\n"
                   "  -v, --version           バージョンを表示して終了する\n"
                   "  --export ファイル       予定を iCalendar のファイルに書き出して終了する\n"
                   "    --from 年-月-日       書き出す最初の日（例 2024-01-31）\n"
                   "    --to 年-月-日         書き出す最後の日\n"
                   "  --import ファイル       iCalendar のファイルの予定を読み込んで終了する\n"
                   "                          （動いている ZIzidoza があれば、そちらが読み込む）\n"
                   "  --sync-setup アドレス   カレンダーサーバー（CalDAV）との同期を設定する\n"
                   "    --user 名前           サーバーのユーザー名\n"
                   "    --calendar 名前       同期するカレンダー（なければ作る）\n"
                   "    --trust-certificate 指紋  信頼する証明書の SHA-256 の指紋\n"
                   "    --password-stdin      パスワードを標準入力の一行目から読む\n"
                   "  --sync                  カレンダーサーバーと一度同期して終了する\n"
                   "    --allow-deletions     多くの予定を削除する同期を、今回だけ認める\n"
                   "  --sync-forget           同期の設定と記録を消す（予定はどちらも変えない）\n");
// %1: why the command line was refused.
inline const QString kRefusedCommandLine = QStringLiteral("zizidoza: %1\n使い方は zizidoza --help で表示されます。\n");
// %1: the option.
inline const QString kOptionWithoutValue = QStringLiteral("オプションに値がありません: %1");
// %1: the option as typed.
inline const QString kUnknownOption = QStringLiteral("知らないオプションです: %1");
// %1: the files given, with spaces between.
inline const QString kOneFileOnly = QStringLiteral("読み込むファイルは一つだけ渡してください: %1");
// %1: the file given.
inline const QString kFileWithCalendarOption = QStringLiteral("ファイル %1 は --export や --import と一緒には渡せません");
inline const QString kEmptyFileArgument = QStringLiteral("読み込むファイルの名前が空です");
// %1: the option's name.
inline const QString kOptionTwice = QStringLiteral("--%1 が二度あります");
inline const QString kExportWithImport = QStringLiteral("--export と --import は一緒に使えません");
inline const QString kSyncWithOthers = QStringLiteral("--sync-setup、--sync、--sync-forget は、ほかの操作と一緒に使えません");
inline const QString kSyncOptionsAlone =
    QStringLiteral("--user、--calendar、--trust-certificate、--password-stdin、--allow-deletions は同期の操作と一緒に使います");
inline const QString kSyncForgetAlone = QStringLiteral("--sync-forget はほかのオプションを取りません");
inline const QString kSetupOptionsWithSync =
    QStringLiteral("--user、--calendar、--trust-certificate は --sync-setup と一緒に使います");
inline const QString kAllowDeletionsWithoutSync = QStringLiteral("--allow-deletions は --sync と一緒に使います");
inline const QString kSetupWithoutAddress = QStringLiteral("--sync-setup のアドレスが空です");
inline const QString kSetupWithoutUser = QStringLiteral("--sync-setup には --user でユーザー名を付けてください");
inline const QString kSetupWithoutPassword =
    QStringLiteral("--sync-setup には --password-stdin を付け、パスワードを標準入力から渡してください");
inline const QString kSpanWithoutExport = QStringLiteral("--from と --to は --export と一緒に使います");
// %1: the option's name.
inline const QString kEmptyFileName = QStringLiteral("--%1 のファイル名が空です");
// %1: the option's name, %2: what was typed.
inline const QString kNotADay = QStringLiteral("日付は 年-月-日 で書いてください（例 2024-01-31）: --%1 %2");

} // namespace msg
