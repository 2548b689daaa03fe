// Reading a command's options the same way for every `orvanel` command: `--help` prints the command's
// own usage line (not the executable's path), and a bad option is refused with exit status 2.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace orvanel {

inline constexpr int kBadArgumentsStatus = 2;

// Parses arguments (the first is the program). Returns the exit status the command ends with after
// printing help or an error, or none when it should go on. usage is e.g. "orvanel feed [--json]";
// positionals is how many arguments besides the options the command takes.
inline std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                           const QString& usage, qsizetype positionals = 0) {
    const QString command = usage.section(u' ', 0, 1);
    parser.addHelpOption();
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(command), qUtf8Printable(parser.errorText()));
        return kBadArgumentsStatus;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QString help = parser.helpText();
        help.replace(0, help.indexOf(u'\n'), QStringLiteral("Usage: ") + usage);
        std::fputs(qUtf8Printable(help), stdout);
        return 0;
    }
    if (parser.positionalArguments().size() > positionals) {
        std::fprintf(stderr, "%s: unexpected argument \"%s\"\n", qUtf8Printable(command),
                     qUtf8Printable(parser.positionalArguments().at(positionals)));
        return kBadArgumentsStatus;
    }
    if (parser.positionalArguments().size() < positionals) {
        std::fprintf(stderr, "%s: missing argument; usage: %s\n", qUtf8Printable(command),
                     qUtf8Printable(usage));
        return kBadArgumentsStatus;
    }
    return std::nullopt;
}

} // namespace orvanel
