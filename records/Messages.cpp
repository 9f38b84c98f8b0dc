#include "records/Messages.h"

// The texts are defined here once: defined in the header, every file including
// it would make its own copy of each at start-up.

namespace msg {

// ---- the disk (records/) ----
const QString kNoWriteThroughLink = QStringLiteral("シンボリックリンクには書き込みません");
const QString kCannotMakeFolder = QStringLiteral("フォルダーを作成できません");
const QString kUnreadFileRefusal = QStringLiteral("読み込めなかったファイルは上書きしません");
const QString kNoTemporaryCopy = QStringLiteral("一時ファイルを作れません");
const QString kNotIniRefusal = QStringLiteral("INI ファイルとして読めないので上書きしません");
const QString kNotRegularFile = QStringLiteral("Not a regular file");
const QString kOutsideCp932 = QStringLiteral("%1に保存できない文字があります：%2\r\n別の文字に置き換えてください。");
const QString kAndMore = QStringLiteral("など");
const QString kQuotedCharacter = QStringLiteral("「%1」");
const QString kQuotedCodePoint = QStringLiteral("「U+%1」");

// ---- the day's entries (schedule/) ----
const QString kHeadingField = QStringLiteral("見出し");
const QString kContentField = QStringLiteral("内容");
const QString kDayFull = QStringLiteral("これ以上予定を登録できません。");
const QString kNoHeading = QStringLiteral("見出しがありません");
const QString kTooLong = QStringLiteral("%1が長すぎて登録できません。\r\n%1は半角で%2文字、全角で%3文字まで登録できます%4。");
const QString kLineBreaksCount = QStringLiteral("（改行は半角2文字に数えます）");
const QString kNotATime = QStringLiteral("時刻が正しくありません。\r\n時は0から%1、分は0から%2の整数で入力してください。");
const QString kHourSuffix = QStringLiteral("時");
const QString kMinuteSuffix = QStringLiteral("分   ");
const QString kYearSuffix = QStringLiteral("年");
const QString kMonthSuffix = QStringLiteral("月");
const QString kReminderDue = QStringLiteral("予定の時間になりました。\r\n");
const QString kRemindersMissed =
    QStringLiteral("コンピューターのスリープ中または時計の変更により、次の予定の時間が過ぎていました。");
const QString kMissedReminderLine = QStringLiteral("\r\n%1月%2日 %3時%4分 %5");
const QString kStartupNotice = QStringLiteral("今日の予定です。");
const QString kStartupNoticeTitle = QStringLiteral("今日の予定");

// ---- the window's messages (app/) ----
const QString kDaySaveFailed = QStringLiteral("予定を保存できませんでした。");
const QString kDayReadFailed = QStringLiteral("予定を読み込めませんでした。");
const QString kUnreadDayUnchangeable = QStringLiteral("この日の予定は読み込めなかったため、変更できません。");
const QString kMarksSaveFailed = QStringLiteral("印を保存できませんでした。");
const QString kMarksReadFailed = QStringLiteral("印を読み込めませんでした。");
const QString kUnreadMarksUnchangeable = QStringLiteral("この月の印は読み込めなかったため、変更できません。");
const QString kSettingsSaveFailed = QStringLiteral("設定を保存できませんでした。");
const QString kSettingsReadFailed = QStringLiteral("設定を読み込めませんでした。");
const QString kHolidaySettingSaveFailed = QStringLiteral("祝日の表示の設定を保存できませんでした。");
const QString kHolidaySettingReadFailed = QStringLiteral("祝日の表示の設定を読み込めませんでした。");
const QString kFavouritesSaveFailed = QStringLiteral("お気に入りを保存できませんでした。");
const QString kFavouritesReadFailed = QStringLiteral("お気に入りを読み込めませんでした。");
const QString kDataCannotBeSaved = QStringLiteral("データを保存できません。");
const QString kAutostartSaveFailed = QStringLiteral("ログイン時に起動する設定を保存できませんでした。");
const QString kAutostartRemoveFailed = QStringLiteral("ログイン時に起動する設定を削除できませんでした。");
const QString kCalendarFilter = QStringLiteral("iCalendar ファイル (*.ics);;すべてのファイル (*)");

// ---- the menus (app/) ----
const QString kFavouritesMenu = QStringLiteral("お気に入り");
const QString kNoSiteCaption = QStringLiteral("(なし)");
const QString kEditSites = QStringLiteral("追加・削除");
const QString kSettingsMenu = QStringLiteral("設定");
const QString kNotifyOnTime = QStringLiteral("予定の時間になったら知らせる");
const QString kNotifyAtStart = QStringLiteral("起動時に予定を知らせる");
const QString kDeletePrevDay = QStringLiteral("日付が変わったら前日のデータを削除する");
const QString kShowHolidays = QStringLiteral("祝日を表示する");
const QString kUseSkin = QStringLiteral("スキンを使う");
const QString kNormalSkin = QStringLiteral("通常");
const QString kOpenSkin = QStringLiteral("開く");
const QString kCompactView = QStringLiteral("ミニサイズ表示");
const QString kExportCalendar = QStringLiteral("予定を書き出す…");
const QString kImportCalendar = QStringLiteral("予定を読み込む…");
const QString kStartAtLogin = QStringLiteral("ログイン時に起動する");
const QString kTrayMenu = QStringLiteral("タスクトレイ");
const QString kRestore = QStringLiteral("元に戻す");
const QString kAbout = QStringLiteral("バージョン情報");
const QString kQuit = QStringLiteral("終了");
const QString kSkinFileFilter = QStringLiteral("スキンデータ(*.skn)");

// ---- the dialogs (shell/) ----
const QString kSiteDialogCaption = QStringLiteral("サイトの追加");
const QString kAboutBoxCaption = QStringLiteral("バージョン情報");
const QString kSiteNameField = QStringLiteral("サイト名");
const QString kAddressField = QStringLiteral("アドレス");
const QString kFolderKind = QStringLiteral("フォルダー");
const QString kDriveKind = QStringLiteral("ドライブ");
const QString kFileKind = QStringLiteral("ファイル");
const QString kFileOfKind = QStringLiteral("%1 ファイル");

// ---- the program's run and its commands (app/) ----
const QString kDirectoryInUse = QStringLiteral("このプログラムフォルダーは、ほかで動いている ZIzidoza が使用中です。\r\n%1\r\n"
                                               "そちらを終了してから起動してください。");
const QString kImportWhileBusy =
    QStringLiteral("起動中の ZIzidoza でメッセージかダイアログが開いているため、読み込めませんでした。何も変えていません。\n"
                   "それを閉じてから、もう一度読み込んでください。");
const QString kImportHolderUnreachable =
    QStringLiteral("このプログラムフォルダーは、ほかで動いている ZIzidoza が使用中ですが、そちらに読み込みを頼めませんでした。"
                   "何も変えていません。\n%1\nそちらを終了してから、もう一度読み込んでください。");
const QString kImportUnanswered = QStringLiteral("起動中の ZIzidoza にファイルを渡しましたが、返事がありませんでした。"
                                                 "読み込まれたかどうかは、ZIzidoza を起動して確かめてください。");
const QString kCannotReadFile = QStringLiteral("ファイルを読めません（%1: %2）。");
const QString kLockFileUnusable = QStringLiteral("このプログラムフォルダーのロックファイルを開けません。\r\n%1\r\n%2");
const QString kImportLockFileUnusable =
    QStringLiteral("このプログラムフォルダーのロックファイルを開けません。何も変えていません。\n%1\n%2");
const QString kSyncWhileRunning =
    QStringLiteral("このプログラムフォルダーは、ほかで動いている ZIzidoza が使用中ですが、そちらに同期を頼めませんでした。"
                   "何も変えていません。\n%1\nそちらを終了してから、もう一度同期してください。");
const QString kSyncUnanswered = QStringLiteral("起動中の ZIzidoza に同期を頼みましたが、返事がありませんでした。"
                                                      "同期されたかどうかは、ZIzidoza で確かめてください。");
const QString kSyncWhileBusy =
    QStringLiteral("起動中の ZIzidoza でメッセージかダイアログが開いているため、同期しませんでした。何も変えていません。\n"
                   "それを閉じてから、もう一度同期してください。");
const QString kSyncNow = QStringLiteral("今すぐ同期");
const QString kSyncPasswordTitle = QStringLiteral("同期のパスワード");
const QString kSyncPasswordPrompt =
    QStringLiteral("カレンダーサーバーのパスワード（キーリングがないため、このプログラムを終えるまでだけ覚えておきます）:");
const QString kSyncPasswordDeclined = QStringLiteral("パスワードが入力されなかったため、同期しませんでした。何も変えていません。");
const QString kSyncProgramMissing = QStringLiteral("同期のプログラム zizidoza-sync が見つかりません（%1）。");
const QString kSyncProgramEnded = QStringLiteral("同期のプログラムが途中で終わりました（%1）。");
const QString kSyncWithoutSuccess = QStringLiteral("1 日以上、カレンダーサーバーと同期できていません。\n");
const QString kSyncTipProgress = QStringLiteral("同期中 %1/%2");
const QString kSyncTipLast = QStringLiteral("最終同期 %1");
const QString kSyncTipNever = QStringLiteral("最終同期 なし");

// ---- the sync dialog of the settings menu (app/SyncSetupDialog.h, shellrules/SyncSetupRules.h) ----
const QString kSyncSetupMenu = QStringLiteral("同期の設定…");
const QString kSyncDialogTitle = QStringLiteral("同期の設定");
const QString kSyncServerAddress = QStringLiteral("サーバーのアドレス:");
const QString kSyncUserName = QStringLiteral("ユーザー名:");
const QString kSyncPassword = QStringLiteral("パスワード:");
const QString kSyncFindCalendars = QStringLiteral("カレンダーを探す");
const QString kSyncStop = QStringLiteral("中止");
const QString kSyncTrustCertificate = QStringLiteral("この証明書を信頼する");
const QString kSyncCalendarToSync = QStringLiteral("同期するカレンダー:");
const QString kSyncNewCalendar = QStringLiteral("新しいカレンダーを作る");
const QString kSyncNewCalendarName = QStringLiteral("新しいカレンダーの名前:");
const QString kSyncForget = QStringLiteral("同期をやめる");
const QString kSyncKeep = QStringLiteral("戻る");
const QString kSyncForgetQuestion =
    QStringLiteral("同期をやめますか？ 同期の設定と記録を消します。予定は、ここでもサーバーでも変えません。");
const QString kSyncAccountNow = QStringLiteral("いまは %2 のカレンダー「%1」と同期しています。");
const QString kSyncAsking = QStringLiteral("サーバーに問い合わせています…");
const QString kSyncStopped = QStringLiteral("中止しました。");
const QString kSyncCertificateRefused = QStringLiteral("証明書を信頼しませんでした。何も変えていません。");
const QString kSyncForgetFailed = QStringLiteral("同期の設定を消せませんでした。");
const QString kSyncNoAddress = QStringLiteral("サーバーのアドレスを入れてください。");
const QString kSyncUnsafeAddress = QStringLiteral("サーバーのアドレスは https で始まるもの（このコンピューターの中のサーバーなら http も）にしてください。");
const QString kSyncNoUser = QStringLiteral("ユーザー名を入れてください。");
const QString kSyncNoPassword = QStringLiteral("パスワードを入れてください。");
const QString kSyncPasswordLineBreak = QStringLiteral("パスワードに改行は使えません。");
const QString kSyncNoCalendarName = QStringLiteral("新しいカレンダーの名前を入れてください。");
const QString kSyncCalendarExists = QStringLiteral("カレンダー「%1」はもうあります。一覧から選んでください。");
const QString kSyncCalendarCaption = QStringLiteral("%1（%2）");
const QString kSyncNoCalendars = QStringLiteral("カレンダーがありません。新しいカレンダーを作ってください。");
const QString kSyncCalendarsFound = QStringLiteral("カレンダーが %1 つ見つかりました。同期するカレンダーを選んでください。");
const QString kSyncCertificateUntrusted = QStringLiteral("サーバーの証明書は、このコンピューターでは信頼されていません。");
const QString kSyncLoginRefused = QStringLiteral("ユーザー名かパスワードが受け付けられませんでした。");
const QString kSyncUnreachable = QStringLiteral("%1\nアドレスとネットワークを確かめてから、もう一度探してください。");
const QString kSyncNoServer = QStringLiteral("カレンダーサーバーが見つかりませんでした。");
const QString kSyncAnswerUnreadable = QStringLiteral("同期のプログラムの答えが読めませんでした（終了コード %1）。");
const QString kSyncCertificateCheck =
    QStringLiteral("サーバーの管理者に、次の指紋がサーバーの証明書のものか確かめてください。\n"
                   "確かめられたときだけ、信頼してください。\n\nSHA-256:\n%1");
const QString kLockFileIsLink = QStringLiteral("シンボリックリンクです");
const QString kLockFileNotRegular = QStringLiteral("通常のファイルではありません");
const QString kLockFileKeptReplaced = QStringLiteral("ロックを取るたびに置き換えられました");
const QString kImportNotTaken = QStringLiteral("起動中の ZIzidoza は読み込みを受け付けませんでした。何も変えていません。");
const QString kSyncNotTaken = QStringLiteral("起動中の ZIzidoza は同期を受け付けませんでした。何も変えていません。");
const QString kImportWhileCalendarBusy =
    QStringLiteral("起動中の ZIzidoza がほかの予定の読み込みか書き出しをしているため、読み込めませんでした。何も変えていません。\n"
                   "それが終わってから、もう一度読み込んでください。");

// ---- the calendar helper (icalendar/CalendarHelper.h): an import's refusals, an export's failures ----
const QString kImportOverLimits = QStringLiteral("このファイルは読み込めませんでした（処理が制限を超えました）。");
const QString kImportMalformed = QStringLiteral("このファイルは読み込めませんでした（読み込みの結果が壊れていました）。");
const QString kExportOverLimits = QStringLiteral("予定を書き出せませんでした（処理が制限を超えました）。");
const QString kExportMalformed = QStringLiteral("予定を書き出せませんでした（書き出しの結果が壊れていました）。");
const QString kHelperNotStarted = QStringLiteral("予定の読み書きをするプログラム %1 を起動できません（%2）。");
const QString kXWaylandMissing =
    QStringLiteral("ZIzidoza は Wayland のセッションでは XWayland を通して動きますが、XWayland が見つかりません。"
                   "XWayland を入れてから（Debian では xwayland パッケージ）もう一度起動してください。");

// ---- the command line (shellrules/); texts for a terminal ----
const QString kUsage =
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
const QString kRefusedCommandLine = QStringLiteral("zizidoza: %1\n使い方は zizidoza --help で表示されます。\n");
const QString kOptionWithoutValue = QStringLiteral("オプションに値がありません: %1");
const QString kUnknownOption = QStringLiteral("知らないオプションです: %1");
const QString kOneFileOnly = QStringLiteral("読み込むファイルは一つだけ渡してください: %1");
const QString kFileWithCalendarOption = QStringLiteral("ファイル %1 は --export や --import と一緒には渡せません");
const QString kEmptyFileArgument = QStringLiteral("読み込むファイルの名前が空です");
const QString kOptionTwice = QStringLiteral("--%1 が二度あります");
const QString kExportWithImport = QStringLiteral("--export と --import は一緒に使えません");
const QString kSyncWithOthers = QStringLiteral("--sync-setup、--sync、--sync-forget は、ほかの操作と一緒に使えません");
const QString kSyncOptionsAlone =
    QStringLiteral("--user、--calendar、--trust-certificate、--password-stdin、--allow-deletions は同期の操作と一緒に使います");
const QString kSyncForgetAlone = QStringLiteral("--sync-forget はほかのオプションを取りません");
const QString kSetupOptionsWithSync =
    QStringLiteral("--user、--calendar、--trust-certificate は --sync-setup と一緒に使います");
const QString kAllowDeletionsWithoutSync = QStringLiteral("--allow-deletions は --sync と一緒に使います");
const QString kSetupWithoutAddress = QStringLiteral("--sync-setup のアドレスが空です");
const QString kSetupWithoutUser = QStringLiteral("--sync-setup には --user でユーザー名を付けてください");
const QString kSetupWithoutPassword =
    QStringLiteral("--sync-setup には --password-stdin を付け、パスワードを標準入力から渡してください");
const QString kSpanWithoutExport = QStringLiteral("--from と --to は --export と一緒に使います");
const QString kEmptyFileName = QStringLiteral("--%1 のファイル名が空です");
const QString kNotADay = QStringLiteral("日付は 年-月-日 で書いてください（例 2024-01-31）: --%1 %2");

} // namespace msg
