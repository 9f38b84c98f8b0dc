// The command line: --help and --version answer without a display, the
// toolkit's own options pass, anything else is refused with status 2.

#include "shell/CommandLine.h"

#include <QProcess>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void programAnswersWithoutDisplay_data();
    void programAnswersWithoutDisplay();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("mentioned"); // a part of the text printed; empty for none

    const int run = int(CommandLineAction::Run);
    const int help = int(CommandLineAction::Help);
    const int version = int(CommandLineAction::Version);
    const int refuse = int(CommandLineAction::Refuse);
    QTest::newRow("no arguments") << QStringList{} << run << "";
    QTest::newRow("--help") << QStringList{"--help"} << help << "--version";
    QTest::newRow("-h") << QStringList{"-h"} << help << "使い方";
    QTest::newRow("--version") << QStringList{"--version"} << version << "ZIzidoza 1.0\n";
    QTest::newRow("-v") << QStringList{"-v"} << version << "ZIzidoza 1.0\n";
    QTest::newRow("help wins over version") << QStringList{"--version", "--help"} << help << "--help";
    QTest::newRow("session restart") << QStringList{"-session", "10abc_123"} << run << "";
    QTest::newRow("platform chosen") << QStringList{"-platform", "offscreen"} << run << "";
    QTest::newRow("style and a flag") << QStringList{"-style=fusion", "-reverse"} << run << "";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << refuse << "--frobnicate";
    QTest::newRow("unknown option with a value") << QStringList{"--colour=red"} << refuse << "--colour=red";
    QTest::newRow("clustered letters") << QStringList{"-hv"} << refuse << "-hv";
    QTest::newRow("a file name") << QStringList{"schedule.ics"} << refuse << "schedule.ics";
    QTest::newRow("after --") << QStringList{"--", "--help"} << refuse << "--help";
    QTest::newRow("toolkit option without its value") << QStringList{"-platform"} << refuse << "-platform";
    QTest::newRow("help with a stray argument") << QStringList{"--help", "x"} << refuse << "x";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, mentioned);
    const CommandLineChoice choice =
        parseCommandLine(QStringList{QStringLiteral("/usr/bin/zizidoza")} + arguments, QStringLiteral("1.0"));
    QCOMPARE(int(choice.action), action);
    if (mentioned.isEmpty())
        QVERIFY(choice.text.isEmpty());
    else
        QVERIFY2(choice.text.contains(mentioned), qPrintable(choice.text));
    if (choice.action == CommandLineAction::Version)
        QCOMPARE(choice.text, QStringLiteral("ZIzidoza 1.0\n"));
}

// The real program, with no display and no platform chosen: it answers and
// ends, on standard output or the error output, with the status promised.
void TestCommandLine::programAnswersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("ZIzidoza " ZIZIDOZA_VERSION "\n")
                               << QByteArray();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("--version") << QByteArray();
    QTest::newRow("unknown") << QStringList{"--export-all"} << kCommandLineRefused << QByteArray()
                             << QByteArray("--export-all");
}

void TestCommandLine::programAnswersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZZ_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QByteArray printed = program.readAllStandardOutput();
    const QByteArray complained = program.readAllStandardError();
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.contains(out), printed.constData());
    QVERIFY2(err.isEmpty() ? complained.isEmpty() : complained.contains(err), complained.constData());
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
