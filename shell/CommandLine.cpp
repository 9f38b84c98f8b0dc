#include "shell/CommandLine.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

// The toolkit's own options (QGuiApplication, QApplication and the xcb
// platform), taken as single-dash words like -platform offscreen.
const QStringList kToolkitOptionsWithValue{
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),          QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("session"),            QStringLiteral("display"),
    QStringLiteral("style"),           QStringLiteral("stylesheet"),         QStringLiteral("geometry"),
    QStringLiteral("name"),            QStringLiteral("title"),              QStringLiteral("visual"),
};
const QStringList kToolkitFlags{
    QStringLiteral("reverse"), QStringLiteral("nograb"), QStringLiteral("dograb"),
    QStringLiteral("sync"),    QStringLiteral("widgetcount"),
};

QString usage()
{
    return QStringLiteral("使い方: zizidoza [オプション]\n"
                          "月のカレンダーと一日の予定を表示し、予定の時刻に知らせます。\n"
                          "\n"
                          "  -h, --help     この説明を表示して終了する\n"
                          "  -v, --version  バージョンを表示して終了する\n");
}

// The argument as typed that carries the option `name` ("-x", "--name=value").
QString spelling(const QStringList& arguments, const QString& name)
{
    for (const QString& argument : arguments.sliced(1)) {
        QString bare = argument;
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        if (bare.section(QLatin1Char('='), 0, 0) == name)
            return argument;
    }
    return name;
}

CommandLineChoice refuse(const QString& why)
{
    return {CommandLineAction::Refuse,
            QStringLiteral("zizidoza: %1\n使い方は zizidoza --help で表示されます。\n").arg(why)};
}

} // namespace

CommandLineChoice parseCommandLine(const QStringList& arguments, const QString& version)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption showVersion(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(showVersion);
    for (const QString& name : kToolkitOptionsWithValue)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    for (const QString& name : kToolkitFlags)
        parser.addOption(QCommandLineOption(name));

    if (!parser.parse(arguments)) {
        if (parser.unknownOptionNames().isEmpty()) // an option that takes a value came last, without it
            return refuse(QStringLiteral("オプションに値がありません: %1").arg(arguments.constLast()));
        return refuse(QStringLiteral("知らないオプションです: %1")
                          .arg(spelling(arguments, parser.unknownOptionNames().constFirst())));
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("知らない引数です: %1").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(help))
        return {CommandLineAction::Help, usage()};
    if (parser.isSet(showVersion))
        return {CommandLineAction::Version, QStringLiteral("ZIzidoza %1\n").arg(version)};
    return {};
}

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int answerCommandLine(const CommandLineChoice& choice)
{
    const QByteArray text = choice.text.toLocal8Bit();
    const bool failed = choice.action == CommandLineAction::Refuse;
    std::fputs(text.constData(), failed ? stderr : stdout);
    std::fflush(failed ? stderr : stdout);
    return failed ? kCommandLineRefused : 0;
}
