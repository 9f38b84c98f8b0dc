#include "shellrules/CommandLine.h"

#include "records/Messages.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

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
    return msg::kUsage;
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

CommandLineChoice choose(CommandLineAction action, const QString& text = QString())
{
    CommandLineChoice choice;
    choice.action = action;
    choice.text = text;
    return choice;
}

CommandLineChoice refuse(const QString& why)
{
    return choose(CommandLineAction::Refuse,
            msg::kRefusedCommandLine.arg(why));
}

// A day written YYYY-MM-DD, with four, two and two digits.
std::optional<QDate> parseDay(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

CommandLineChoice parseCommandLine(const QStringList& arguments, const QString& version)
{
    // A start from the menu or the launcher names no option: nothing to parse.
    if (arguments.size() <= 1)
        return {};
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption showVersion(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption exportTo(QStringLiteral("export"), QString(), QStringLiteral("file"));
    const QCommandLineOption importFrom(QStringLiteral("import"), QString(), QStringLiteral("file"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("date"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("date"));
    const QCommandLineOption syncSetup(QStringLiteral("sync-setup"), QString(), QStringLiteral("url"));
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("name"));
    const QCommandLineOption calendar(QStringLiteral("calendar"), QString(), QStringLiteral("name"));
    const QCommandLineOption trust(QStringLiteral("trust-certificate"), QString(), QStringLiteral("sha256"));
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"));
    const QCommandLineOption allowDeletions(QStringLiteral("allow-deletions"));
    const QCommandLineOption syncForget(QStringLiteral("sync-forget"));
    parser.addOption(help);
    parser.addOption(showVersion);
    for (const QCommandLineOption& option : {exportTo, importFrom, from, to, syncSetup, user, calendar, trust,
                                             passwordStdin, allowDeletions, syncForget})
        parser.addOption(option);
    for (const QString& name : kToolkitOptionsWithValue)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    for (const QString& name : kToolkitFlags)
        parser.addOption(QCommandLineOption(name));

    if (!parser.parse(arguments)) {
        if (parser.unknownOptionNames().isEmpty()) // an option that takes a value came last, without it
            return refuse(msg::kOptionWithoutValue.arg(arguments.constLast()));
        return refuse(msg::kUnknownOption
                          .arg(spelling(arguments, parser.unknownOptionNames().constFirst())));
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return refuse(msg::kOneFileOnly.arg(files.join(QLatin1Char(' '))));
    if (parser.isSet(help))
        return choose(CommandLineAction::Help, usage());
    if (parser.isSet(showVersion))
        return choose(CommandLineAction::Version, QStringLiteral("ZIzidoza %1\n").arg(version));
    for (const QCommandLineOption* option : {&exportTo, &importFrom, &from, &to})
        if (parser.values(*option).size() > 1)
            return refuse(msg::kOptionTwice.arg(option->names().constFirst()));
    // "-sync" is the X toolkit's flag; the sync round is asked for with two dashes.
    const bool sync = arguments.sliced(1).contains(QStringLiteral("--sync"));
    const int syncActions = int(sync) + int(parser.isSet(syncSetup)) + int(parser.isSet(syncForget));
    const bool syncOptions = parser.isSet(user) || parser.isSet(calendar) || parser.isSet(trust) ||
                             parser.isSet(passwordStdin) || parser.isSet(allowDeletions);
    for (const QCommandLineOption* option : {&syncSetup, &user, &calendar, &trust})
        if (parser.values(*option).size() > 1)
            return refuse(msg::kOptionTwice.arg(option->names().constFirst()));
    if (syncActions > 1 || (syncActions == 1 && (parser.isSet(exportTo) || parser.isSet(importFrom))))
        return refuse(msg::kSyncWithOthers);
    if (syncActions == 0 && syncOptions)
        return refuse(msg::kSyncOptionsAlone);
    if (syncActions == 1) {
        CommandLineChoice choice;
        choice.sync.passwordFromStdin = parser.isSet(passwordStdin);
        if (parser.isSet(syncForget)) {
            if (syncOptions)
                return refuse(msg::kSyncForgetAlone);
            choice.action = CommandLineAction::SyncForget;
            return choice;
        }
        if (sync) {
            if (parser.isSet(user) || parser.isSet(calendar) || parser.isSet(trust))
                return refuse(msg::kSetupOptionsWithSync);
            choice.action = CommandLineAction::Sync;
            choice.sync.allowDeletions = parser.isSet(allowDeletions);
            return choice;
        }
        if (parser.isSet(allowDeletions))
            return refuse(msg::kAllowDeletionsWithoutSync);
        if (parser.value(syncSetup).isEmpty())
            return refuse(msg::kSetupWithoutAddress);
        if (parser.value(user).isEmpty())
            return refuse(msg::kSetupWithoutUser);
        if (!parser.isSet(passwordStdin))
            return refuse(msg::kSetupWithoutPassword);
        choice.action = CommandLineAction::SyncSetup;
        choice.sync.url = parser.value(syncSetup);
        choice.sync.user = parser.value(user);
        choice.sync.calendar = parser.value(calendar);
        choice.sync.trustedCertificate = parser.value(trust);
        return choice;
    }
    if (parser.isSet(exportTo) && parser.isSet(importFrom))
        return refuse(msg::kExportWithImport);
    if (!files.isEmpty() && (parser.isSet(exportTo) || parser.isSet(importFrom)))
        return refuse(msg::kFileWithCalendarOption.arg(files.constFirst()));
    if (!files.isEmpty() && files.constFirst().isEmpty())
        return refuse(msg::kEmptyFileArgument);
    if ((parser.isSet(from) || parser.isSet(to)) && !parser.isSet(exportTo))
        return refuse(msg::kSpanWithoutExport);
    for (const QCommandLineOption* option : {&exportTo, &importFrom})
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return refuse(msg::kEmptyFileName.arg(option->names().constFirst()));
    if (parser.isSet(importFrom)) {
        CommandLineChoice choice = choose(CommandLineAction::Import);
        choice.icsPath = parser.value(importFrom);
        return choice;
    }
    if (parser.isSet(exportTo)) {
        CommandLineChoice choice = choose(CommandLineAction::Export);
        choice.icsPath = parser.value(exportTo);
        for (const auto& [option, day] : {std::pair{&from, &choice.from}, std::pair{&to, &choice.to}}) {
            if (!parser.isSet(*option))
                continue;
            *day = parseDay(parser.value(*option));
            if (!*day)
                return refuse(msg::kNotADay
                                  .arg(option->names().constFirst(), parser.value(*option)));
        }
        return choice;
    }
    if (!files.isEmpty()) {
        CommandLineChoice choice = choose(CommandLineAction::Open);
        choice.icsPath = files.constFirst();
        return choice;
    }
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
    const bool failed = choice.action == CommandLineAction::Refuse;
    printToUser(choice.text, failed);
    return failed ? kCommandLineRefused : 0;
}

void printToUser(const QString& text, bool failed)
{
    QByteArray bytes = text.toLocal8Bit();
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    std::FILE* stream = failed ? stderr : stdout;
    std::fputs(bytes.constData(), stream);
    std::fflush(stream);
}

std::optional<QString> readPasswordLine()
{
    QByteArray line;
    char byte = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (line.isEmpty())
                return std::nullopt;
            break;
        }
        if (byte == '\n')
            break;
        line.append(byte);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}
