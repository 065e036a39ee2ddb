/*
 * Reads the command-line arguments into HeadlessOptions. It stops at the first problem, leaving
 * its message in options.error and keeping whatever was set before it. Folder options take their
 * value after '=' or from the next argument. The action flags exclude one another through
 * SetAction, which keeps the first chosen action. HeadlessUsage gives the text shown for help.
 */
#include "bot/headless/HeadlessOptions.h"

#include <QFile>

namespace quorvane {
namespace {

// Run stands for no action chosen yet, and repeating the same flag is accepted. "--check --check"
// passes, while "--check --setup" fails with the message naming --setup.
bool SetAction(HeadlessOptions& options, HeadlessOptions::Action action, const QString& name) {
    if (options.action != HeadlessOptions::Action::Run && options.action != action) {
        options.error = "only one of --check, --setup, --version and --help at a time (" +
                        name.toStdString() + ")";
        return false;
    }
    options.action = action;
    return true;
}

}  // namespace

HeadlessOptions ParseHeadlessOptions(const QStringList& arguments) {
    HeadlessOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString name = argument;
        QString value;
        bool hasValue = false;
        // Only arguments starting with "--" are split. The value keeps any later '=', so
        // "--config=a=b" gives the folder "a=b".
        if (argument.startsWith(QLatin1String("--")) && argument.contains(QLatin1Char('='))) {
            name = argument.section(QLatin1Char('='), 0, 0);
            value = argument.section(QLatin1Char('='), 1);
            hasValue = true;
        }
        if (name == QLatin1String("--config") || name == QLatin1String("--state")) {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    options.error = name.toStdString() + " needs a folder";
                    return options;
                }
                // The next argument is taken as it stands, even one that looks like an option:
                // "--config --check" names a folder "--check".
                value = arguments[++i];
            }
            // "--config=" arrives here with an empty value.
            if (value.isEmpty()) {
                options.error = name.toStdString() + " needs a folder";
                return options;
            }
            (name == QLatin1String("--config") ? options.configFolder : options.stateFolder) =
                QFile::encodeName(value).toStdString();
            continue;
        }
        // Every other option written with '=' is refused, so "--check=1" is unknown rather than
        // --check.
        if (hasValue) {
            options.error = "unknown option " + argument.toStdString();
            return options;
        }
        bool known = true;
        if (name == QLatin1String("--check")) {
            known = SetAction(options, HeadlessOptions::Action::Check, name);
        } else if (name == QLatin1String("--setup")) {
            known = SetAction(options, HeadlessOptions::Action::Setup, name);
        } else if (name == QLatin1String("--version") || name == QLatin1String("-V")) {
            known = SetAction(options, HeadlessOptions::Action::Version, name);
        } else if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            known = SetAction(options, HeadlessOptions::Action::Help, name);
        } else {
            options.error = "unknown option " + argument.toStdString();
            return options;
        }
        // SetAction has already written the error, so parsing ends with options as they stand.
        if (!known) {
            return options;
        }
    }
    return options;
}

std::string HeadlessUsage() {
    return "Usage: quorvane [--config DIR] [--state DIR] [--check | --setup | --web-password |\n"
           "                --version | --help]\n"
           "\n"
           "Runs the Quorvane bot for one game server without a window: it follows the server's\n"
           "log, acts through rcon and writes its status log and every action to standard output.\n"
           "\n"
           "  --config DIR  the settings folder: settings.txt and the list files (default: the\n"
           "                program's own folder)\n"
           "  --state DIR   where the bot writes actions.log, bans.txt, players.db and\n"
           "                sftp_known_hosts\n"
           "                (default: the settings folder)\n"
           "  --check       check the settings, the log and one rcon round trip, print each\n"
           "                problem with its file, line and key, and end with status 0 (usable)\n"
           "                or 1\n"
           "  --setup       ask for the log, the server's address and port and the rcon\n"
           "                password, test each, and write settings.txt (owner-only)\n"
           "  --web-password  read the web page's password from standard input and store its\n"
           "                hash in settings.txt\n"
           "  --version     print the version\n"
           "  --help        print this text\n"
           "\n"
           "Signals: SIGTERM and SIGINT stop the core and end the program; SIGHUP reads the "
           "settings\n"
           "and lists again, as Apply does in the window.\n";
}

}  // namespace quorvane
