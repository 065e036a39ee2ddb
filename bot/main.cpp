// Main: shows the main window, clears FatalError and starts the core. --config DIR names the
// settings folder in place of the program's own.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "bot/app/Bot.h"
#include "bot/ui/FrmFrontend.h"
#include "bot/web/StatusFeed.h"
#include "bot/web/WebFront.h"
#include "bot/web/WebPasswordCommand.h"

namespace {

// A bot runs for weeks, often where nobody looks at a desktop. Without a display, and without a
// platform the user chose, the window runs on the offscreen platform instead of aborting; a display
// that cannot be reached falls back to it the same way. True when the fallback was offered.
bool OfferOffscreenPlatform() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        return false;
    }
    QByteArray platforms;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        platforms += "wayland;";
    }
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        platforms += "xcb;";
    }
    qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
    return true;
#else
    return false;
#endif
}

// The settings folder of --config DIR (or --config=DIR); the program's own folder without it.
std::string SettingsFolder(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--config") && i + 1 < arguments.size()) {
            return QFile::encodeName(arguments[i + 1]).toStdString();
        }
        if (arguments[i].startsWith(QLatin1String("--config="))) {
            return QFile::encodeName(arguments[i].mid(9)).toStdString();
        }
    }
    return QFile::encodeName(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()))
        .toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--web-password") {
            QCoreApplication app(argc, argv);
            return *quorvane::RunWebPasswordCommand(
                QCoreApplication::arguments(),
                QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(), stdin,
                stdout, stderr);
        }
    }
#ifdef SIGPIPE
    // The status log is also written to standard output; when its reader has gone (a closed pipe or
    // terminal, a restarted journal) the write fails and the bot goes on.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const bool offscreenOffered = OfferOffscreenPlatform();
    QApplication app(argc, argv);
    if (offscreenOffered && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fputs(
            "No display available: the window runs on the offscreen platform, the status log "
            "follows here.\n",
            stdout);
        std::fflush(stdout);
    }
    const std::string programFolder = SettingsFolder(QCoreApplication::arguments());

    quorvane::FrmFrontend frmFrontend;
    // The web page sees the status log on its way to the window.
    quorvane::StatusFeed statusFeed(frmFrontend);
    quorvane::Bot bot(programFolder, statusFeed);
    frmFrontend.AttachBot(&bot);
    quorvane::WebFront webFront(bot, statusFeed);

    frmFrontend.show();
    // Before the core: the page is there while a start waits on the game server.
    webFront.Start();
    bot.switches.FatalError = false;
    bot.core.StartCore();
    return QApplication::exec();
}
