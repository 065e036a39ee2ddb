// A whole bot with its web page against the simulated game server, running in real time, for the
// browser tests: two players on the server (one named like markup), one running ban. It prints
// "port N" and "folder PATH" when the page listens, then takes commands on standard input:
// "status TEXT" writes TEXT to the status log. The page's password is kWebPassword.

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <string>

#include "tests/web/WebBot.h"

using namespace quorvane;
using namespace quorvane::test;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    WebBot web({{"log_interval", "2000"}});
    web.sim.RunInRealTime();
    if (!web.web.Start()) {
        std::cerr << "the web page did not start\n";
        return 1;
    }
    web.bot.switches.FatalError = false;
    web.bot.core.StartCore();
    // After the start, so the bot reads their joins and keeps them in its records.
    web.sim.Join("Hans");
    web.sim.Join("<img src=x onerror=alert(1)>");
    web.bot.badWords.Book().Add(PlayerRef(-1, "Cheater", "424242"), "cheater", std::nullopt,
                                "aimbot", {"an admin", ""}, std::chrono::system_clock::now());
    web.bot.records.Flush();
    std::cout << "port " << web.web.port() << "\nfolder " << web.folder.path().toStdString()
              << std::endl;

    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();  // the test has gone
            return;
        }
        if (line.starts_with("status ")) {
            web.feed.display(line.substr(7));
        }
    });
    return QApplication::exec();
}
