// quorvane-sim: a simulated Call of Duty game server on 127.0.0.1 for trying the bot without a
// game. It answers rcon, writes games_mp.log with scripted players, and prints what the bot did
// (chat, kicks, map changes) on standard output, one line each.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "tools/sim/GameServer.h"
#include "tools/sim/Transcript.h"

using namespace quorvane::sim;

namespace {

// Exit code 2 marks a bad option or a failed setup; a server failure at run time exits with 1.
[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "quorvane-sim: " << message << "\n";
    std::exit(2);
}

// Converts using the local 8-bit encoding, the form that paths and texts take on the command line
// here.
std::string Std(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// Rejects text that is not a number and values outside [low, high]. Fractions pass, and callers
// that cast truncate them: "--port 80.7" gives port 80.
double Number(const QCommandLineParser& parser, const QString& name, double low, double high) {
    bool ok = false;
    const double value = parser.value(name).toDouble(&ok);
    if (!ok || value < low || value > high) {
        Fail("--" + Std(name) + " wants a number from " + std::to_string(low) + " to " +
             std::to_string(high));
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated Call of Duty game server on 127.0.0.1: answers rcon, writes games_mp.log "
        "with\n"
        "scripted players, and prints what the bot did on standard output.\n\n"
        "Faults (repeatable --fault, times in seconds of the simulator's clock):\n"
        "  silence@START+LENGTH     no answers, requests have no effect\n"
        "  delay@START+LENGTH:MS    answers MS milliseconds late\n"
        "  drop@START+LENGTH:PCT    PCT percent of the requests lost\n"
        "  truncate@START           the log cut to nothing\n"
        "  rotate@START             the log renamed to games_mp.log.N, a new one started\n"
        "  restart@START+DOWNTIME   players gone, a new log, silent for DOWNTIME\n"
        "  quiet@START+LENGTH       the log not written, the players stay\n"
        "A LENGTH of 0 or none lasts for good."));
    parser.addHelpOption();
    // Every option added through this helper takes a value and has a default. Plain switches are
    // added separately below.
    const auto option = [&parser](const char* name, const char* help, const char* valueName,
                                  const char* defaultValue) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                            QString::fromLatin1(valueName),
                                            QString::fromLatin1(defaultValue)));
    };
    option("port", "UDP port on 127.0.0.1 (0: any free port); 28960.", "port", "28960");
    option("password", "The rcon password, empty for a server without one; secret.", "text",
           "secret");
    option("game", "cod1, uo or cod2; cod2.", "game", "cod2");
    option("speed", "Scripted player events per minute of the game's clock (0: none); 12.", "n",
           "12");
    option("seed", "Seed of the players' script: the same seed plays the same game; 1.", "n", "1");
    option("log", "Path of games_mp.log, appended to; games_mp.log.", "path", "games_mp.log");
    option("duration", "Real seconds to run (0: until stopped).", "s", "0");
    option("time-scale", "How much faster than real time the game's clock runs; 1.", "x", "1");
    option("badwords", "File of bad words for the swearers, one per line (default: built in).",
           "path", "");
    option("hostname", "sv_hostname.", "text", "Quorvane Sim Server");
    option("rotation", "sv_maprotation (default: the game's own).", "text", "");
    option("private-slots", "sv_privateClients; 2.", "n", "2");
    option("punkbuster", "sv_punkbuster, 1 or 0; 1.", "n", "1");
    option("logsync", "g_logsync, 1 or 0; 0, as the game has it (lines buffered).", "n", "0");
    option("map-minutes", "Minutes of the game's clock each map lasts; 5.", "m", "5");
    option("max-players", "Scripted players at most; 8.", "n", "8");
    option("calm",
           "Real seconds before the scripted players start, so that a bot started meanwhile "
           "reads all they do; 0.",
           "s", "0");
    option("admin-guid",
           "An admin among the players, with this guid: kicks a player by part of the name within "
           "the first minute, then gives a command every few minutes; players report each other "
           "(default: no admin).",
           "guid", "");
    parser.addOption(QCommandLineOption(
        QStringLiteral("zero-guids"),
        QStringLiteral("Players have no guid: the log and the status show 0 for every player.")));
    parser.addOption(QCommandLineOption(QStringLiteral("fault"),
                                        QStringLiteral("A fault, as described above."),
                                        QStringLiteral("kind@start")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("turnover"),
        QStringLiteral("Fast slot turnover: players leave often and a newcomer takes each slot "
                       "within a second or two, swearers among them.")));
    parser.addOption(QCommandLineOption(QStringLiteral("questions"),
                                        QStringLiteral("Print variable queries and status too.")));
    parser.addOption(QCommandLineOption(QStringLiteral("echo-log"),
                                        QStringLiteral("Print every log line written too.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("log-times"),
        QStringLiteral("With --echo-log: each log line with the time of day it was written, as "
                       "the bot's commands have.")));
    // Handles --help and unknown options itself, exiting before any setup.
    parser.process(app);

    SimOptions options;
    const std::optional<Game> game = GameFromName(Std(parser.value(QStringLiteral("game"))));
    if (!game) {
        Fail("--game is one of cod1, uo, cod2");
    }
    options.game = *game;
    options.port = static_cast<quint16>(Number(parser, QStringLiteral("port"), 0, 65535));
    options.password = Std(parser.value(QStringLiteral("password")));
    options.eventsPerMinute = Number(parser, QStringLiteral("speed"), 0, 60000);
    // The upper bound is 2^32 − 1, so every accepted value fits the 32-bit seed.
    options.seed =
        static_cast<std::uint32_t>(Number(parser, QStringLiteral("seed"), 0, 4294967295.0));
    options.logPath = Std(parser.value(QStringLiteral("log")));
    options.hostname = Std(parser.value(QStringLiteral("hostname")));
    options.rotation = Std(parser.value(QStringLiteral("rotation")));
    options.privateClients =
        static_cast<int>(Number(parser, QStringLiteral("private-slots"), 0, 64));
    options.punkBuster = Number(parser, QStringLiteral("punkbuster"), 0, 1) != 0;
    options.logSync = Number(parser, QStringLiteral("logsync"), 0, 1) != 0;
    // Minutes become milliseconds, fractions allowed: 0.5 gives 30000.
    options.mapLength = std::chrono::milliseconds(
        static_cast<std::int64_t>(Number(parser, QStringLiteral("map-minutes"), 0, 10000) * 60000));
    options.maxPlayers = static_cast<int>(Number(parser, QStringLiteral("max-players"), 0, 64));
    options.slotTurnover = parser.isSet(QStringLiteral("turnover"));
    options.keepHistory = false;
    options.adminGuid = Std(parser.value(QStringLiteral("admin-guid")));
    options.zeroGuids = parser.isSet(QStringLiteral("zero-guids"));
    const double duration = Number(parser, QStringLiteral("duration"), 0, 1e9);
    const double timeScale = Number(parser, QStringLiteral("time-scale"), 0.01, 10000);
    const double calm = Number(parser, QStringLiteral("calm"), 0, 1e6);
    // The requested pace is saved before a calm period sets it to 0. The timer below restores it
    // once the calm is over.
    const double speed = options.eventsPerMinute;
    if (calm > 0) {
        options.eventsPerMinute = 0;
    }
    // An empty --badwords keeps the built-in list; a file that cannot be read ends the run with
    // code 2.
    if (const QString badWords = parser.value(QStringLiteral("badwords")); !badWords.isEmpty()) {
        try {
            options.badWords = BadWords::FromFile(Std(badWords));
        } catch (const std::exception& e) {
            Fail(e.what());
        }
    }
    // All faults are parsed before the server is built, so a bad --fault exits before any port is
    // bound.
    std::vector<Fault> faults;
    for (const QString& text : parser.values(QStringLiteral("fault"))) {
        std::string error;
        const std::optional<Fault> fault = ParseFault(Std(text), &error);
        if (!fault) {
            Fail("--fault: " + error);
        }
        faults.push_back(*fault);
    }

    // The server must outlive the try block, and its construction can throw. Holding it in an
    // optional lets it be built inside the try.
    std::optional<GameServer> server;
    try {
        server.emplace(options);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    // Flushes after every line so a reader on a pipe sees each line as soon as it happens.
    const auto print = [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    // --questions adds variable queries and status to the printed lines.
    server->transcript().SetPrinter(print, parser.isSet(QStringLiteral("questions")));
    if (parser.isSet(QStringLiteral("echo-log"))) {
        // Control bytes (the chat marks 0x15 and 0x14) shown as ^U and ^T. With --log-times,
        // "log 12:04:05.123: " in front: a reader ties a chat line to the bot's answer.
        server->SetLogEcho(
            [print, times = parser.isSet(QStringLiteral("log-times"))](const std::string& line) {
                std::string shown =
                    times ? "log " + TimeOfDay(std::chrono::system_clock::now()) + ": " : "log: ";
                for (const char c : line) {
                    // Bytes below 0x20 are shown in caret form. 0x15 plus '@' (0x40) gives 0x55,
                    // 'U', so the chat mark prints as "^U". Bytes above 0x7F are negative as char
                    // and fall to the else branch unchanged.
                    if (static_cast<unsigned char>(c) < 0x20) {
                        shown += '^';
                        shown += static_cast<char>(c + '@');
                    } else {
                        shown += c;
                    }
                }
                print(shown);
            });
    }
    for (const Fault& fault : faults) {
        server->ScheduleFault(fault);
    }
    // The banner goes to standard error, so standard output holds only transcript and echoed log
    // lines.
    std::cerr << "quorvane-sim: " << ShortName(options.game)
              << " server on 127.0.0.1:" << server->port() << ", log " << options.logPath
              << ", map " << server->mapName()
              << (options.password.empty() ? ", no rcon password" : "") << std::endl;
    // A failure reported by the server at run time ends the event loop with exit code 1.
    QObject::connect(&*server, &GameServer::Failed, &app, [](const QString& reason) {
        std::cerr << "quorvane-sim: " << reason.toLocal8Bit().constData() << std::endl;
        QCoreApplication::exit(1);
    });
    // The game clock starts before the timers below are armed, so the calm and the duration count
    // from here.
    server->RunInRealTime(timeScale);
    if (calm > 0 && speed > 0) {
        // Captures the server by reference; it lives until main returns, which is after app.exec.
        QTimer::singleShot(static_cast<int>(calm * 1000), &app,
                           [&server, speed] { server->SetEventsPerMinute(speed); });
    }
    // With a duration of 0 the simulator runs until it is stopped or fails.
    if (duration > 0) {
        QTimer::singleShot(static_cast<int>(duration * 1000), &app, &QCoreApplication::quit);
    }
    // Returns 0 after --duration elapses, or 1 after a Failed signal.
    return app.exec();
}
