#include "sync/SyncCommands.h"

#include "icalendar/DayStore.h"
#include "sync/DavClient.h"
#include "sync/ParentChannel.h"
#include "sync/SyncAccount.h"
#include "sync/SyncRound.h"
#include "sync/SyncStore.h"
#include "shellrules/SyncAddress.h"
#include "shellrules/SyncAnswer.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kCollectionKey = QStringLiteral("collection");
// When the last round that synced everything, or with notes, ended: seconds since 1970 UTC.
const QString kLastSuccessKey = QStringLiteral("lastSuccess");
const QString kDefaultCalendar = QStringLiteral("ZIzidoza");
// A round of at least this many uploads shows its progress, every this many.
constexpr int kProgressFrom = 100;
constexpr int kProgressEvery = 50;
// The window's tray tip follows more closely.
constexpr int kParentProgressEvery = 10;

int tell(const QString& text, int status)
{
    printToUser(text, status == kSyncNothingDone);
    return status;
}

// The program directory's sync lock, held while the process runs.
class SyncLock {
public:
    explicit SyncLock(const QString& programDir)
    {
        const QByteArray path = QFile::encodeName(QDir(programDir).filePath(QStringLiteral("sync.lock")));
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~SyncLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Tells how a round ended: printed, or sent to the window that started it.
int endRound(ParentChannel* parent, SyncOutcome outcome, const QString& text, int status, qint64 lastSuccess = 0,
             int retryAfter = 0)
{
    if (!parent)
        return tell(text, status);
    parent->finish({outcome, status, retryAfter, lastSuccess, text});
    return status;
}

QString busy()
{
    return QStringLiteral("ほかの同期がこのフォルダーで動いています。何も変えていません。");
}

QString lastSegment(const QString& path)
{
    return path.section(QLatin1Char('/'), -2, -2);
}

// The account the options give, checked before anything goes out; `refusal`
// says why not.
struct GivenAccount {
    DavAccount account;
    QString refusal;
};

GivenAccount givenAccount(const SyncOptions& options, const std::optional<QString>& password)
{
    GivenAccount given;
    given.account.server = syncServerAddress(options.url);
    given.account.user = options.user;
    if (!safeAddress(given.account.server)) {
        given.refusal = QStringLiteral("サーバーのアドレスは https で始まるもの（このコンピューターの中のサーバーなら http も）にしてください: %1")
                            .arg(shownServerAddress(options.url));
        return given;
    }
    if (!password || password->isEmpty()) {
        given.refusal = QStringLiteral("パスワードを標準入力から渡してください。何も変えていません。");
        return given;
    }
    given.account.password = *password;
    if (!options.trustedCertificate.isEmpty()) {
        given.account.trustedCertificate = normalFingerprint(options.trustedCertificate);
        if (given.account.trustedCertificate.isEmpty())
            given.refusal = QStringLiteral("--trust-certificate には SHA-256 の指紋（16 進で 64 桁、「:」区切り可）を渡してください。");
    }
    return given;
}

// The server's address as an account keeps it: scheme, host and port.
QString serverOf(const QUrl& server)
{
    return server.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// How a setup or a discovery ends: the text for a terminal, or the answer
// lines for the window's dialog (shellrules/SyncAnswer.h).
class SetupAnswer {
public:
    explicit SetupAnswer(SyncOutput output) : m_output(output) {}

    int refuse(SyncAnswerKind kind, const QString& text, const QString& fingerprint = QString()) const
    {
        if (m_output == SyncOutput::Text)
            return tell(text, kSyncNothingDone);
        const QString word = kind == SyncAnswerKind::Certificate ? QStringLiteral("certificate")
                           : kind == SyncAnswerKind::Login       ? QStringLiteral("login")
                           : kind == SyncAnswerKind::Unreachable ? QStringLiteral("unreachable")
                                                                 : QStringLiteral("failed");
        write(syncAnswerLine({word, kind == SyncAnswerKind::Certificate ? fingerprint : text}));
        return kSyncNothingDone;
    }
    // A discovery that found nothing usable; nullopt when it found calendars.
    std::optional<int> refuse(const Discovery& found) const
    {
        if (found.status.outcome == ServerOutcome::Certificate)
            return refuse(SyncAnswerKind::Certificate,
                          QStringLiteral("サーバーの証明書は、このコンピューターでは信頼されていません。\n"
                                         "SHA-256 の指紋: %1\n"
                                         "サーバーの管理者に確かめたうえで信頼するなら、--trust-certificate %1 を付けて設定し直してください。")
                              .arg(found.certificate),
                          found.certificate);
        if (found.status.outcome == ServerOutcome::Login)
            return refuse(SyncAnswerKind::Login,
                          QStringLiteral("ユーザー名かパスワードが受け付けられませんでした。何も変えていません。"));
        if (found.status.outcome == ServerOutcome::Passing)
            return refuse(SyncAnswerKind::Unreachable,
                          QStringLiteral("サーバーにつながりませんでした。何も変えていません。（%1）").arg(found.status.message));
        if (!found.status.ok())
            return refuse(SyncAnswerKind::Failed,
                          QStringLiteral("カレンダーサーバーが見つかりませんでした。何も変えていません。（%1）")
                              .arg(found.status.message));
        return std::nullopt;
    }
    void write(const QByteArray& line) const
    {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }
    bool lines() const { return m_output == SyncOutput::AnswerLines; }

private:
    SyncOutput m_output;
};

} // namespace

int runSyncDiscover(const SyncOptions& options, const std::optional<QString>& password)
{
    const SetupAnswer answer(SyncOutput::AnswerLines);
    const GivenAccount given = givenAccount(options, password);
    if (!given.refusal.isEmpty())
        return answer.refuse(SyncAnswerKind::Failed, given.refusal);
    DavClient client(given.account);
    const Discovery found = client.discover();
    if (const std::optional<int> refused = answer.refuse(found))
        return *refused;
    answer.write(syncAnswerLine({QStringLiteral("server"), serverOf(given.account.server)}));
    answer.write(syncAnswerLine({QStringLiteral("home"), found.home}));
    for (const FoundCalendar& calendar : found.calendars)
        answer.write(syncAnswerLine({QStringLiteral("calendar"), calendar.path, calendar.displayName}));
    return 0;
}

int runSyncDiscoverCommand(const QStringList& options)
{
    QCommandLineParser parser;
    const QCommandLineOption discover(QStringLiteral("sync-discover"), QString(), QStringLiteral("url"));
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("name"));
    const QCommandLineOption trust(QStringLiteral("trust-certificate"), QString(), QStringLiteral("sha256"));
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"));
    for (const QCommandLineOption& option : {discover, user, trust, passwordStdin})
        parser.addOption(option);
    const SetupAnswer answer(SyncOutput::AnswerLines);
    if (!parser.parse(QStringList{QStringLiteral("zizidoza-sync")} + options) ||
        !parser.positionalArguments().isEmpty() || parser.values(discover).size() != 1 ||
        parser.values(user).size() != 1 || parser.values(trust).size() > 1 || !parser.isSet(passwordStdin))
        return answer.refuse(SyncAnswerKind::Failed,
                             QStringLiteral("使い方: --sync-discover アドレス --user 名前 [--trust-certificate 指紋] --password-stdin"));
    SyncOptions given;
    given.url = parser.value(discover);
    given.user = parser.value(user);
    given.trustedCertificate = parser.value(trust);
    given.passwordFromStdin = true;
    return runSyncDiscover(given, readPasswordLine());
}

int runSyncSetup(const QString& programDir, const SyncOptions& options, const std::optional<QString>& password,
                 SyncOutput output)
{
    const SetupAnswer answer(output);
    const GivenAccount given = givenAccount(options, password);
    if (!given.refusal.isEmpty())
        return answer.refuse(SyncAnswerKind::Failed, given.refusal);
    const SyncLock lock(programDir);
    if (!lock.held())
        return answer.refuse(SyncAnswerKind::Failed, busy());

    DavClient client(given.account);
    const Discovery found = client.discover();
    if (const std::optional<int> refused = answer.refuse(found))
        return *refused;

    FoundCalendar chosen;
    if (!options.calendar.isEmpty()) {
        // Its path first: two calendars may share a display name.
        for (const FoundCalendar& calendar : found.calendars)
            if (calendar.displayName == options.calendar || lastSegment(calendar.path) == options.calendar)
                chosen = calendar;
        for (const FoundCalendar& calendar : found.calendars)
            if (calendar.path == options.calendar)
                chosen = calendar;
    } else if (found.calendars.size() == 1) {
        chosen = found.calendars.front();
    } else if (found.calendars.size() > 1) {
        QStringList names;
        for (const FoundCalendar& calendar : found.calendars)
            names << (calendar.displayName.isEmpty() ? lastSegment(calendar.path) : calendar.displayName);
        return answer.refuse(SyncAnswerKind::Failed, QStringLiteral("カレンダーが %1 つあります。--calendar で選んでください: %2")
                                                         .arg(found.calendars.size())
                                                         .arg(names.join(QStringLiteral("、"))));
    }
    QString made;
    if (chosen.path.isEmpty()) {
        const QString name = options.calendar.isEmpty() ? kDefaultCalendar : options.calendar;
        const ServerStatus status = client.makeCalendar(found.home, name, chosen.path);
        if (!status.ok())
            return answer.refuse(SyncAnswerKind::Failed,
                                 QStringLiteral("カレンダー「%1」を作れませんでした。何も変えていません。（%2）").arg(name, status.message));
        chosen.displayName = name;
        made = QStringLiteral("カレンダー「%1」を作りました。\n").arg(name);
    }

    SyncAccount account{serverOf(given.account.server), options.user, chosen.path, chosen.displayName,
                        given.account.trustedCertificate};
    const std::optional<SyncAccount> before = readSyncAccount(programDir);
    if (before && (before->server != account.server || before->calendar != account.calendar ||
                   before->user != account.user)) {
        Keyring::forget(programDir, *before);
        SyncStore::remove(programDir); // links to another calendar mean nothing for this one
    }
    if (!writeSyncAccount(programDir, account))
        return answer.refuse(SyncAnswerKind::Failed,
                             QStringLiteral("同期の設定を書き込めませんでした: %1")
                                 .arg(QDir(programDir).filePath(QString::fromLatin1(kSyncAccountFile))));
    QString error;
    SyncStore store;
    if (!store.open(programDir, error))
        return answer.refuse(SyncAnswerKind::Failed, QStringLiteral("同期の記録を作れませんでした: %1").arg(error));
    store.setMeta(kCollectionKey, account.calendar);
    const bool kept = Keyring::write(programDir, account, *password);
    const QString shownName = chosen.displayName.isEmpty() ? lastSegment(chosen.path) : chosen.displayName;
    const QString done = made + QStringLiteral("同期の設定をしました: %1 のカレンダー「%2」（%3）\n").arg(account.server, shownName, chosen.path);
    if (answer.lines()) {
        answer.write(syncAnswerLine({QStringLiteral("server"), account.server}));
        answer.write(syncAnswerLine({QStringLiteral("calendar"), chosen.path, chosen.displayName}));
        answer.write(syncAnswerLine({QStringLiteral("set-up"), kept ? QStringLiteral("keyring") : QStringLiteral("memory"),
                                     done + (kept ? QStringLiteral("パスワードはキーリングに保存しました。")
                                                  : QStringLiteral("パスワードはキーリングに保存できませんでした（キーリングがないか、答えませんでした）。"
                                                                   "ZIzidoza を終了するまで覚えておきます。"))}));
        return 0;
    }
    return tell(done + (kept ? QStringLiteral("パスワードはキーリングに保存しました。")
                             : QStringLiteral("パスワードはキーリングに保存できませんでした（キーリングがないか、答えませんでした）。"
                                              "同期のたびに --password-stdin で渡してください。")),
                0);
}

int runSyncRound(const QString& programDir, const SyncOptions& options, const std::optional<QString>& password,
                 records::FileStore& files, QDate today, ParentChannel* parent)
{
    const std::optional<SyncAccount> account = readSyncAccount(programDir);
    if (!account)
        // The window's user sets it up from the settings menu, a shell's user with the command.
        return endRound(parent, SyncOutcome::Failed,
                        parent ? QStringLiteral("同期の設定がありません。「設定」の「同期の設定…」で設定してください。")
                               : QStringLiteral("同期の設定がありません。zizidoza --sync-setup で設定してください。"),
                        kSyncNothingDone);
    std::optional<QString> secret = password;
    if (!options.passwordFromStdin)
        secret = Keyring::read(programDir, *account);
    if (!secret || secret->isEmpty())
        return endRound(parent, SyncOutcome::NoPassword,
                        QStringLiteral("パスワードがありません（キーリングにありません）。--password-stdin で渡してください。何も変えていません。"),
                        kSyncNothingDone);
    const SyncLock lock(programDir);
    if (!lock.held())
        return endRound(parent, SyncOutcome::Busy, busy(), kSyncNothingDone);
    QString error;
    auto store = std::make_unique<SyncStore>();
    if (!store->open(programDir, error))
        return endRound(parent, SyncOutcome::Failed, QStringLiteral("同期の記録を開けませんでした: %1").arg(error),
                        kSyncNothingDone);
    if (store->meta(kCollectionKey) != account->calendar) {
        // The state is of another calendar (a folder copied from one set up
        // elsewhere): it means nothing here; the round starts over, a union.
        store.reset();
        SyncStore::remove(programDir);
        store = std::make_unique<SyncStore>();
        if (!store->open(programDir, error))
            return endRound(parent, SyncOutcome::Failed, QStringLiteral("同期の記録を開けませんでした: %1").arg(error),
                            kSyncNothingDone);
        store->setMeta(kCollectionKey, account->calendar);
    }
    DavClient client({QUrl(account->server), account->user, *secret, account->certificate});
    client.setCollection(account->calendar);
    const DayStore days = dayFileStore(files, programDir);
    // On a terminal, a long first round shows how far its uploads are; the
    // window shows it in its tray tip.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const UploadProgress progress = [terminal, parent](int done, int total) {
        if (total < kProgressFrom)
            return;
        if (parent) {
            if (done % kParentProgressEvery == 0 || done == total)
                parent->progress(done, total);
            return;
        }
        if (!terminal || (done % kProgressEvery != 0 && done != total))
            return;
        std::fprintf(stderr, "\r%s", QStringLiteral("サーバーへ送っています: %1 / %2 件").arg(done).arg(total).toLocal8Bit().constData());
        if (done == total)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    };
    DaySwapper swapper;
    if (parent)
        swapper = [parent](const std::vector<DaySwap>& writes) { return parent->swap(writes); };
    const RoundSummary summary =
        runRound(programDir, *store, client, files, days, today, options.allowDeletions, progress, swapper);
    const SyncOutcome outcome = outcomeOf(summary);
    if (outcome == SyncOutcome::Done || outcome == SyncOutcome::Notes)
        store->setMeta(kLastSuccessKey, QString::number(QDateTime::currentSecsSinceEpoch()));
    return endRound(parent, outcome, summary.text(), summary.exitCode(), store->meta(kLastSuccessKey).toLongLong(),
                    summary.retryAfter);
}

int runSyncForget(const QString& programDir)
{
    const SyncLock lock(programDir);
    if (!lock.held())
        return tell(busy(), kSyncNothingDone);
    if (const std::optional<SyncAccount> account = readSyncAccount(programDir))
        Keyring::forget(programDir, *account);
    removeSyncAccount(programDir);
    if (!SyncStore::remove(programDir))
        return tell(QStringLiteral("同期の記録を消せませんでした。"), kSyncNothingDone);
    return tell(QStringLiteral("同期の設定と記録を消しました。予定は、ここでもサーバーでも変えていません。"), 0);
}
