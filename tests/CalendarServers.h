/*
 * Gives tests a live CalDAV server to talk to and a blocking way to run helper programs. A
 * DavServer fixes its port when constructed; start() writes the configuration into the object's
 * temporary folder, launches the server and polls the port until it accepts a connection. The user
 * file, certificate and stored collections stay in that folder across stop() and a second start(),
 * so a test can restart the server with the same address and data. fingerprint() reads the
 * certificate that a RadicaleTls start makes, so it comes after that start. Setup tools such as
 * htpasswd and openssl go through runProcess(), the server itself through m_process.
 */
#pragma once
// Calendar servers for the tests, started on 127.0.0.1 and stopped by their
// process ids: Radicale (with a password file, and with TLS on a self-signed
// certificate made here) and Xandikos; and the one way the tests run a program.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

inline const QString kUser = QStringLiteral("alice");
inline const QString kPassword = QStringLiteral("wonderland");

inline int freePort()
{
    // Port 0 makes the system choose an unused port. The probe closes when it goes out of scope,
    // which frees the number for the server to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Runs `program` with `arguments`, `input` on its standard input; its exit
// status and standard output (and error output) together.
struct Ran {
    // Stays -1 when the program could not start, ran out of time or crashed, so a test for 0
    // covers those cases too.
    int status = -1;
    QString out;
};

inline Ran runProcess(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray(),
               const QString& workingDir = QString())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables the child does not find the desktop session of whoever runs the
    // tests.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QString::fromLatin1(name));
    // LC_ALL overrides the other locale settings, so messages do not vary with the machine's
    // language, and the output is decoded as UTF-8 below.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (!workingDir.isEmpty()) {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), workingDir + QStringLiteral("/runtime"));
        process.setWorkingDirectory(workingDir);
    }
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.write(input);
    // The channel closes once the input is written. A child that reads to end of file would
    // otherwise wait until the timeout.
    process.closeWriteChannel();
    // After 60 seconds, or when the start failed, the result is status -1 with no output;
    // QProcess's destructor kills a child still running.
    if (!process.waitForFinished(60000))
        return {};
    // An exit code means nothing after a crash, so -1 takes its place.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

// A calendar server on loopback, its storage in a folder of its own.
class DavServer {
public:
    enum class Kind { Radicale, RadicaleTls, Xandikos };
    explicit DavServer(Kind kind) : m_kind(kind), m_port(freePort()) {}
    ~DavServer() { stop(); }

    // Radicale only, from the next start: the user's calendars may be read,
    // not written (a calendar shared read-only); the user's home stays writable.
    bool readOnlyCalendars = false;

    // True means that the port accepted a connection, not merely that the process was launched.
    // After a false from the 20 second limit the process may still run, until stop() or the
    // destructor ends it.
    bool start()
    {
        const QString dir = m_dir.path();
        if (m_kind == Kind::Xandikos) {
            m_process.start(QStringLiteral("xandikos"),
                            {QStringLiteral("-d"), dir + QStringLiteral("/data"), QStringLiteral("-l"),
                             QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                             QStringLiteral("--defaults")});
        } else {
            // Made on the first start and then kept. The -m option writes MD5 hashes, which must
            // agree with htpasswd_encryption in the configuration below.
            if (!QFile::exists(dir + QStringLiteral("/users")) &&
                runProcess(QStringLiteral("htpasswd"), {QStringLiteral("-m"), QStringLiteral("-b"), QStringLiteral("-c"),
                                                         dir + QStringLiteral("/users"), kUser, kPassword})
                        .status != 0)
                return false;
            const bool tls = m_kind == Kind::RadicaleTls;
            // Reusing the certificate keeps the fingerprint the same over restarts, so a client
            // that pinned it still matches.
            if (tls && !QFile::exists(dir + QStringLiteral("/cert.pem")))
                newCertificate();
            QFile config(dir + QStringLiteral("/config"));
            config.open(QIODevice::WriteOnly);
            // Rewritten at each start, which is how a changed readOnlyCalendars takes effect. The
            // first arg() fills %1 with the port; the second fills %2 to %5 in one pass, with %4,
            // the folder, used twice.
            config.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\nssl = %2\n%3"
                                        "[auth]\ntype = htpasswd\nhtpasswd_filename = %4/users\n"
                                        "htpasswd_encryption = md5\ndelay = 0\n"
                                        "[storage]\nfilesystem_folder = %4/collections\n%5")
                             .arg(m_port)
                             .arg(tls ? QStringLiteral("True") : QStringLiteral("False"),
                                  tls ? QStringLiteral("certificate = %1/cert.pem\nkey = %1/key.pem\n").arg(dir)
                                      : QString(),
                                  dir,
                                  readOnlyCalendars ? QStringLiteral("[rights]\ntype = from_file\nfile = %1/rights\n").arg(dir)
                                                    : QString())
                             .toUtf8());
            config.close();
            // Written each time, but without the [rights] section in the configuration the server
            // is not pointed at it.
            QFile rights(dir + QStringLiteral("/rights"));
            rights.open(QIODevice::WriteOnly);
            // For alice, the first rule matches the home "alice" and the second a path one level
            // below, such as "alice/ZIzidoza".
            rights.write("[home]\nuser: .+\ncollection: {user}\npermissions: RW\n\n"
                         "[calendars]\nuser: .+\ncollection: {user}/[^/]+\npermissions: r\n\n"
                         "[root]\nuser: .+\ncollection:\npermissions: R\n");
            rights.close();
            m_process.start(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-m"), QStringLiteral("radicale"), QStringLiteral("--config"),
                             dir + QStringLiteral("/config")});
        }
        if (!m_process.waitForStarted())
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) { // until it listens
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(200))
                return true;
            // A server that exits early, for instance over its configuration, ends the wait at
            // once instead of after 20 seconds.
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(50);
        }
        return false;
    }
    // Ends the server by its process id: SIGTERM, or SIGKILL when `kill`.
    void stop(bool kill = false)
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        kill ? m_process.kill() : m_process.terminate();
        // Waiting lets the process end and release its port before a following start() binds the
        // same one.
        m_process.waitForFinished(10000);
    }
    void newCertificate()
    {
        const QString dir = m_dir.path();
        // The -nodes option leaves the key without a passphrase, so the server can load it
        // unattended.
        runProcess(QStringLiteral("openssl"),
                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), dir + QStringLiteral("/key.pem"),
                    QStringLiteral("-out"), dir + QStringLiteral("/cert.pem")});
    }
    // The certificate's SHA-256 fingerprint, as openssl prints it.
    QString fingerprint() const
    {
        const Ran ran = runProcess(QStringLiteral("openssl"),
                                   {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                                    QStringLiteral("-sha256"), QStringLiteral("-in"), m_dir.path() + QStringLiteral("/cert.pem")});
        // Takes what follows the first "=" of openssl's line, so "sha256 Fingerprint=AB:CD" gives
        // "AB:CD", without the line end.
        return ran.out.section(QLatin1Char('='), 1).trimmed();
    }
    QString base() const
    {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(m_kind == Kind::RadicaleTls ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(m_port);
    }
    bool authenticates() const { return m_kind != Kind::Xandikos; }
    // Where the server keeps its calendars and events.
    QString storagePath() const
    {
        return m_dir.path() + (m_kind == Kind::Xandikos ? QStringLiteral("/data") : QStringLiteral("/collections"));
    }
    // The calendar a setup without --calendar picks or makes.
    QString calendarUrl() const
    {
        // The Xandikos path is that of the calendar its --defaults option creates. The other path
        // spells out the value of kUser, so the two must change together.
        return base() + (m_kind == Kind::Xandikos ? QStringLiteral("/user/calendars/calendar/")
                                                  : QStringLiteral("/alice/ZIzidoza/"));
    }

private:
    Kind m_kind;
    int m_port;
    // Declared before m_process and so destroyed after it: the folder is removed once the server
    // is gone.
    QTemporaryDir m_dir;
    QProcess m_process;
};

