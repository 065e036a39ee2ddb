#pragma once
// The whole bot against the simulated game server: a temporary program folder with the settings
// and list files, the real window and control library, and a GameServer writing the log there.
// The test moves the simulator's clock and calls the master timer's tick itself; every tick
// records which log lines the bot had to read and which commands it sent, so BotModel can say
// what it should have sent.

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bot/app/Bot.h"
#include "bot/ui/FrmFrontend.h"
#include "bot/ui/StatusLog.h"
#include "tests/support/BotHarness.h"
#include "tests/support/Files.h"
#include "tools/sim/GameServer.h"

namespace quorvane::test {

// What the bot is told in its settings and list files; BotModel reads the same.
struct BotSetup {
    std::string prefix = "^3Quorvane^7: ";
    std::string warning = "Mind your language, %n!";
    std::string nextMapAnswer = "Next map: %m (%g)";
    std::vector<std::string> broadcasts{"Visit example.org", "Play fair", "No camping"};
    bool broadcastsOn = true;
    bool punkBusterKicks = true;
    bool useTell = false;  // chat_usetell: greetings go privately
    // The real timer's period; far longer than a test, so only the test's own ticks run.
    int logInterval = 30000;
    int broadcastSeconds = 150;  // 5 ticks of 30 s: a broadcast on every 6th tick
    // Further keys of settings.txt.
    std::vector<std::pair<std::string, std::string>> more;
};

// The lines the bot had to read at one tick and the commands it sent during it.
struct TickRecord {
    std::size_t firstEvent = 0;  // index into the simulator's log events
    std::size_t endEvent = 0;
    std::size_t firstRequest = 0;  // index into the requests the server received
    std::size_t endRequest = 0;
    int number = 0;  // counted from 1 at the core start
};

class SimBot {
  public:
    explicit SimBot(sim::SimOptions options, BotSetup setup = {})
        : setup(std::move(setup)),
          sim(MakeSim(folder, std::move(options))),
          bot((QStandardPaths::setTestModeEnabled(true), folder.path().toStdString()), window) {
        window.AttachBot(&bot);
        bot.gateway.SetCommandPauseForTests(0);
    }

    std::string Path(const std::string& name) const {
        return folder.filePath(QString::fromStdString(name)).toStdString();
    }

    // Writes the list files and settings.txt and starts the core; reading starts at the log's
    // end, so what the simulator wrote before is not the bot's.
    void Start() {
        std::string words;
        for (const std::string& word : sim->options().badWords.words()) {
            words += word + "\r\n";
        }
        WriteBytes(Path("badwords.txt"), words);
        WriteBytes(Path("customcmd.txt"), "\"!nextmap\",\"" + setup.nextMapAnswer + "\"\r\n");
        std::string adverts;
        for (const std::string& line : setup.broadcasts) {
            adverts += (adverts.empty() ? "" : "\r\n") + line;
        }
        WriteBytes(Path("adverts.txt"), adverts);
        std::vector<std::pair<std::string, std::string>> settings{
            {"cod_logfile", sim->log().path()},
            {"log_interval", std::to_string(setup.logInterval)},
            {"cod_serverip", sim->host()},
            {"cod_serverport", std::to_string(sim->port())},
            {"cod_rconpassword", sim->options().password},
            {"chat_global_prefix", setup.prefix},
            {"chat_usetell", setup.useTell ? "1" : "0"},
            {"chat_welcomeplayers", "1"},
            {"chat_swearbot_enabled", "1"},
            {"chat_swearbot_method", "0"},
            {"chat_swearbot_kickforbadnames", "1"},
            {"chat_swearbot_message", setup.warning},
            {"chat_customcommands_enabled", "1"},
            // Every command is answered, however close together: the delay test is strictly
            // greater, and the bot's clock is the real one.
            {"chat_command_min_delay", "-1"},
            {"chat_ads_enabled", setup.broadcastsOn ? "1" : "0"},
            {"chat_ads_interval", std::to_string(setup.broadcastSeconds)},
            {"chat_ads_randomorder", "0"},
            {"chat_startup_msg", "0"},
            {"game_pb", setup.punkBusterKicks ? "1" : "0"},
            {"game_pb_kicklength", "2"},
        };
        settings.insert(settings.end(), setup.more.begin(), setup.more.end());
        std::string text;
        for (const auto& [key, value] : settings) {
            text += '"' + key + "\",\"" + value + "\"\r\n";
        }
        WriteSettingsFile(Path("settings.txt"), text);
        bot.core.StartCore();
        startRequests = sim->rcon().received().size();
        readUpTo = sim->logEvents().size();
    }

    // One poll of the bot: it reads what the log gained and answers.
    void Tick() {
        TickRecord record;
        record.number = static_cast<int>(ticks.size()) + 1;
        record.firstEvent = readUpTo;
        record.endEvent = sim->logEvents().size();
        record.firstRequest = sim->rcon().received().size();
        bot.masterTimer.Tick();
        record.endRequest = sim->rcon().received().size();
        readUpTo = record.endEvent;
        ticks.push_back(record);
    }

    // The simulator plays on for `step`, then the bot polls.
    void Step(std::chrono::milliseconds step) {
        sim->AdvanceBy(step);
        Tick();
    }

    // The commands the server received in [first, end).
    std::vector<std::string> Commands(std::size_t first, std::size_t end) const {
        std::vector<std::string> commands;
        const auto& received = sim->rcon().received();
        for (std::size_t i = first; i < end && i < received.size(); ++i) {
            commands.push_back(received[i].command);
        }
        return commands;
    }

    std::vector<std::string> Messages() const { return MessagesOf(window.txtStatus().logText()); }

    BotSetup setup;
    QTemporaryDir folder;
    std::unique_ptr<sim::GameServer> sim;
    FrmFrontend window;
    Bot bot;
    std::vector<TickRecord> ticks;
    std::size_t startRequests = 0;
    std::size_t readUpTo = 0;

  private:
    static std::unique_ptr<sim::GameServer> MakeSim(const QTemporaryDir& folder,
                                                    sim::SimOptions options) {
        options.logPath = folder.filePath(QStringLiteral("games_mp.log")).toStdString();
        return std::make_unique<sim::GameServer>(std::move(options));
    }
};

}  // namespace quorvane::test
