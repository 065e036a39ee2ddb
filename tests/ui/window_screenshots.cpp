// Pictures of the main window, one per page, on a filled configuration: the whole bot started
// against a fake game server in a temporary folder. Run under Xvfb by scripts/screenshots.sh.
//
//   window_screenshots OUTPUT_FOLDER

#include <QApplication>
#include <QPixmap>
#include <QTabBar>
#include <cstdio>

#include "tests/support/BotHarness.h"

using quorvane::test::BotHarness;
using quorvane::test::WriteBytes;

// Takes exactly one argument, the folder that receives the pictures. It fills a configuration,
// shows the window and starts the core, then saves one PNG per page. It returns 1 on a wrong
// argument count or a failed save, and 0 otherwise.
int main(int argc, char** argv) {
    // The QApplication comes before the argument check because it takes its own options, such as
    // -platform, out of argc and argv, so the count below sees only the folder.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_screenshots OUTPUT_FOLDER\n");
        return 1;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);

    // The list files are written into the harness's folder through Path, beside the settings that
    // PrepareFolder writes.
    BotHarness h;
    WriteBytes(h.Path("adverts.txt"),
               "Welcome to ^1Frontline^7 - play fair and have fun\r\n"
               "Next map: %m (%g)\r\nVisit our forum at forum.example.org\r\n"
               "The time is %t\r\nType !nextmap to see the next map\r\n"
               "Server rules: no camping, no spawn killing\r\n");
    WriteBytes(h.Path("badwords.txt"), "darn\r\nheck\r\nnoob\r\nrubbish\r\n");
    WriteBytes(h.Path("customcmd.txt"),
               "\"!nextmap\",\"Next map: %m (%g)\"\r\n\"!time\",\"It is %t on %d\"\r\n"
               "\"!rules\",\"No camping, no spawn killing, no bad language\"\r\n"
               "\"!help*\",\"Commands: !nextmap !time !rules\"\r\n");
    // These settings turn on the adverts, the word filter and the custom commands, so that their
    // pages show filled fields and not defaults.
    h.PrepareFolder({{"chat_ads_enabled", "1"},
                     {"chat_ads_interval", "120"},
                     {"chat_swearbot_enabled", "1"},
                     {"chat_swearbot_method", "1"},
                     {"chat_customcommands_enabled", "1"},
                     {"chat_global_prefix", "^1Frontline^7 - "},
                     {"game_pb", "1"},
                     {"chat_swearbot_kickafter", "3"},
                     {"chat_swearbot_banminutes", "30"},
                     {"notify_webhook_url", "https://discord.com/api/webhooks/1/secret"}});
    WriteBytes(h.Path("allowwords.txt"), "Scunthorpe\r\nassassin\r\n");
    h.window.show();
    // The core starts only after the window is shown, so the log page has its entries when it is
    // grabbed.
    h.bot.core.StartCore();

    // The names follow the tab order, and the loop bound of 8 must match their count.
    const char* names[] = {"log",      "setup", "broadcasts", "badwords",
                           "commands", "misc",  "moderation", "journal"};
    for (int tab = 0; tab < 8; ++tab) {
        h.window.ts().setCurrentIndex(tab);
        // Lets the newly chosen page lay out and paint before grab renders it.
        QApplication::processEvents();
        const QString file =
            output + QStringLiteral("/window-%1.png").arg(QString::fromLatin1(names[tab]));
        // grab renders the whole window, and save chooses PNG from the file's suffix.
        if (!h.window.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
