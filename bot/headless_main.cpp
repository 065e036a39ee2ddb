// Main of quorvane, the bot without a window: options, then the same bot as the window runs, its
// status log and actions on standard output, stopped by SIGTERM, its settings read again on SIGHUP,
// and its state told to systemd.

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <iostream>

#include "Version.h"
#include "bot/app/Bot.h"
#include "bot/headless/HeadlessFrontend.h"
#include "bot/headless/HeadlessOptions.h"
#include "bot/headless/ServiceStatus.h"
#include "bot/headless/SettingsCheck.h"
#include "bot/headless/SetupWizard.h"
#include "bot/headless/SystemdNotify.h"
#include "bot/headless/UnixSignals.h"
#include "bot/web/StatusFeed.h"
#include "bot/web/WebFront.h"
#include "bot/web/WebPasswordCommand.h"

int main(int argc, char** argv) {
#ifdef SIGPIPE
    // A reader of standard output that has gone away must not end the bot.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QCoreApplication app(argc, argv);
    const std::string programFolder =
        QFile::encodeName(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()))
            .toStdString();
    // Sets the web page's password (read from standard input, stored as its hash) and ends.
    if (const auto code = quorvane::RunWebPasswordCommand(app.arguments(), programFolder, stdin,
                                                          stdout, stderr)) {
        return *code;
    }
    using quorvane::HeadlessOptions;
    const HeadlessOptions options = quorvane::ParseHeadlessOptions(app.arguments().mid(1));
    if (!options.error.empty()) {
        std::cerr << "quorvane: " << options.error << "\nTry quorvane --help\n";
        return 2;
    }
    switch (options.action) {
        case HeadlessOptions::Action::Help:
            std::cout << quorvane::HeadlessUsage();
            return 0;
        case HeadlessOptions::Action::Version:
            std::cout << "quorvane " << quorvane::kVersionText << "\n";
            return 0;
        default:
            break;
    }
    const std::string folder = options.configFolder.empty() ? programFolder : options.configFolder;
    if (options.action == HeadlessOptions::Action::Check) {
        return quorvane::RunSettingsCheck(folder, std::cout);
    }
    if (options.action == HeadlessOptions::Action::Setup) {
        return quorvane::RunSetupWizard(folder, std::cin, std::cout);
    }

    quorvane::HeadlessFrontend frontend;
    // The web page sees the status log on its way to standard output.
    quorvane::StatusFeed statusFeed(frontend);
    quorvane::Bot bot(folder, statusFeed, options.stateFolder);
    quorvane::WebFront webFront(bot, statusFeed);
    frontend.SetCodePage(&bot.codePage);
    const quorvane::SystemdNotify notify;
    quorvane::ServiceStatus status(bot, notify);
    frontend.OnDisplay = [&status](const std::string& message) { status.OnMessage(message); };

    quorvane::UnixSignals signals;
    QObject::connect(&signals, &quorvane::UnixSignals::StopRequested, [&](const QString& name) {
        status.Stopping();
        frontend.display("Stopping on " + name.toStdString());
        bot.restarts.Cancel();
        if (bot.switches.CoreActive) {
            bot.core.StopCore();
        }
        frontend.display("Quorvane stopped");
        QCoreApplication::quit();
    });
    QObject::connect(&signals, &quorvane::UnixSignals::ReloadRequested, [&] {
        status.Reloading();
        frontend.display("Reading the settings and lists again (SIGHUP)");
        if (bot.switches.CoreActive) {
            bot.core.StopCore();
        }
        bot.core.StartCore();
        status.Ready();
    });

    // Before the core: the page is there while a start waits on the game server.
    webFront.Start();
    bot.switches.FatalError = false;
    bot.core.StartCore();
    status.Ready();
    return QCoreApplication::exec();
}
