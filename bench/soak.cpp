// Soak: a simulated day of a busy server against the whole bot (the real window, core and control
// library, real files, UDP on 127.0.0.1), accelerated. The simulator runs in a thread of its own
// and keeps no history; this thread moves its clock by one poll interval, then runs one tick of
// the bot's master timer, and SoakModel checks what the bot sent against what the log asked for.
// Log rotations, truncations (some refilled past the old size before the next poll), server
// restarts and unreadable lines (console output, a cut line, binary garbage) are spread over the
// day.
//
// Reported at the end: the traffic, lines lost (every join, swear and !nextmap acted on), bot
// stops, resident memory and heap at the start, middle and end next to the heap the status log
// holds, the heap growth beside the status log per 1000 log lines, and the CPU time of the bot's
// ticks (this thread's CPU clock around each tick only: the simulator's work is on its own thread)
// per 1000 log lines. The run fails when the growth beside the status log is above
// kGrowthBoundPer1000Lines: the bot keeps nothing per event, player or line beyond its bounded
// tables, so a long run must not grow.

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QThread>

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/SoakModel.h"

using namespace std::chrono_literals;
using namespace quorvane;
using quorvane::bench::SoakAnswer;
using quorvane::bench::SoakCounts;
using quorvane::bench::SoakModel;

namespace {

// Heap growth beside the status log, from 1 % of the run to its end, per 1000 log lines read. A
// simulated day once grew by about 0.1 MiB in all (under 0.5 KiB per 1000 lines), while a record
// of 200 bytes kept per player event adds about 50 KiB per 1000 lines; what a run of hours shows
// beside that is a cache that fills once (a table that doubles, glyphs of characters met late),
// spread over the 20 000 lines of a two-hour run.
constexpr double kGrowthBoundPer1000Lines = 5.0;  // KiB

constexpr const char* kNoThreadCache = "glibc.malloc.tcache_count=0";

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// The heap the status log holds: the box (its text, paragraphs and the layout of its lines), the
// kept bytes and their index, and the widget itself, which stays the same. Measured in a copy of
// this process (fork) that deletes the box and sees how far the heap shrinks, so the run goes on
// untouched; nothing when the copy gives no answer within ten seconds.
std::optional<std::size_t> StatusLogHeap(StatusLog& log) {
    int answer[2];
    if (pipe(answer) != 0) {
        return std::nullopt;
    }
    std::fflush(nullptr);
    const pid_t copy = fork();
    if (copy == 0) {
        close(answer[0]);
        const std::size_t before = HeapInUse();
        delete &log;
        const std::size_t held = before - HeapInUse();
        const bool written = write(answer[1], &held, sizeof held) == sizeof held;
        _exit(written ? 0 : 1);
    }
    close(answer[1]);
    std::size_t held = 0;
    pollfd wait{answer[0], POLLIN, 0};
    const bool answered = copy > 0 && poll(&wait, 1, 10000) == 1 &&
                          read(answer[0], &held, sizeof held) == sizeof held;
    close(answer[0]);
    if (copy > 0) {
        kill(copy, SIGKILL);
        waitpid(copy, nullptr, 0);
    }
    return answered ? std::optional<std::size_t>(held) : std::nullopt;
}

// User and system CPU seconds of the calling thread, as the kernel splits them.
std::pair<double, double> ThreadUserSystem() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the simulator's thread gathers between two hand-overs: the log lines it wrote and its
// transcript's lines.
struct SimTap {
    std::vector<std::string> lines;
    std::vector<std::string> transcript;
};

// Lines a game server writes that the bot cannot read: console output of one word, a chat line
// cut by a crash, a join line cut short, binary garbage. Each ends in its line feed.
std::string UnreadableLine(int k) {
    switch (k % 4) {
        case 0:
            return "Sys_Error:\n";
        case 1:
            return " 12:01 say;1275733;3\n";
        case 2:
            return "  3:12 J;1275733\n";
        default:
            return std::string("\x01\x7f\xff\x00\x1b[0m\x90", 9) + "\n";
    }
}

// Appends text to the log as the game would, line by line, and hands each line to the tap.
void AppendToLog(const std::string& path, const std::string& text, std::vector<std::string>& tap) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        tap.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
}

// Runs `work` in the simulator's thread and waits for it.
template <typename Work>
void InSimThread(sim::GameServer& server, Work work) {
    QMetaObject::invokeMethod(&server, std::move(work), Qt::BlockingQueuedConnection);
}

struct Sample {
    std::string when;
    double simHours = 0;
    long residentKiB = 0;
    std::size_t heapBytes = 0;
    std::optional<std::size_t> statusLogHeap;  // of heapBytes; nothing when not measured
    std::size_t statusEntries = 0;             // kept in the box
    std::int64_t lines = 0;
};

bool Running(const test::SimBot& s) {
    return s.bot.switches.CoreActive && !s.bot.switches.FatalError && s.bot.masterTimer.Enabled();
}

double Number(const QCommandLineParser& parser, const char* name) {
    bool ok = false;
    const double value = parser.value(QString::fromLatin1(name)).toDouble(&ok);
    if (!ok || value < 0) {
        std::fprintf(stderr, "soak_bench: --%s wants a number of 0 or more\n", name);
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    // glibc's per-thread cache keeps freed blocks that its figures count as in use, up to about
    // 200 KiB of them, and fills as the run meets new block sizes: the heap figures are taken
    // without it. The program starts itself again with the cache switched off.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables == nullptr || std::strstr(tunables, kNoThreadCache) == nullptr) {
        const std::string value =
            tunables == nullptr ? kNoThreadCache : std::string(tunables) + ":" + kNoThreadCache;
        setenv("GLIBC_TUNABLES", value.c_str(), 1);
        execv("/proc/self/exe", argv);
        std::fprintf(stderr, "soak_bench: could not start again without glibc's thread cache\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated day of traffic against the whole bot, accelerated; prints the figures."));
    parser.addHelpOption();
    const auto option = [&parser](const char* name, const char* help, const char* value) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                            QStringLiteral("n"), QString::fromLatin1(value)));
    };
    option("hours", "Hours of the simulator's clock; 24.", "24");
    option("speed", "Scripted player events per minute; 150.", "150");
    option("map-minutes", "Minutes each map lasts; 2.", "2");
    option("restarts", "Server restarts (a new log, 10 s without answers); 20.", "20");
    option("rotations", "Log rotations; 3.", "3");
    option("truncations", "Log truncations; 3.", "3");
    option("refills", "Log truncations in place written past the old size before the next poll; 3.",
           "3");
    option("unreadable", "Unreadable lines written into the log; 48.", "48");
    option("seed", "Seed of the players' script; 1.", "1");
    option("max-minutes", "Real minutes after which the run ends early; 14.", "14");
    option("records", "1: player records and stats on (players.db); 0: off; 1.", "1");
    parser.addOption(QCommandLineOption(
        QStringLiteral("turnover"),
        QStringLiteral("Fast slot turnover: players leave often and a newcomer takes each slot "
                       "within a second or two, swearers among them; greetings go privately.")));
    parser.process(app);
    const double hours = Number(parser, "hours");
    const int restarts = static_cast<int>(Number(parser, "restarts"));
    const int rotations = static_cast<int>(Number(parser, "rotations"));
    const int truncations = static_cast<int>(Number(parser, "truncations"));
    const int refills = static_cast<int>(Number(parser, "refills"));
    const int unreadable = static_cast<int>(Number(parser, "unreadable"));
    const double maxMinutes = Number(parser, "max-minutes");

    // The figures go to standard output; the bot's echo of its status log (its own standard
    // output, every entry, where the box keeps the last ones) goes to a file, summed up below.
    std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
    QTemporaryFile echo;
    if (!echo.open()) {
        std::fprintf(stderr, "soak_bench: no temporary file for the status log's echo\n");
        return 2;
    }
    dup2(echo.handle(), STDOUT_FILENO);

    sim::SimOptions options;
    options.game = sim::Game::Cod2;
    options.seed = static_cast<std::uint32_t>(Number(parser, "seed"));
    options.eventsPerMinute = Number(parser, "speed");
    options.mapLength =
        std::chrono::milliseconds(static_cast<std::int64_t>(Number(parser, "map-minutes") * 60000));
    options.keepHistory = false;
    options.slotTurnover = parser.isSet(QStringLiteral("turnover"));
    test::BotSetup setup;
    setup.useTell = options.slotTurnover;
    setup.broadcastSeconds = 1800;  // 60 ticks of 30 s: a broadcast every 61st tick (~2 min)
    const bool records = Number(parser, "records") != 0;
    setup.more.emplace_back("records_enabled", records ? "1" : "0");
    const std::chrono::milliseconds step = 2s;  // the simulator's time per poll
    const int ticks = static_cast<int>(hours * 3600.0 * 1000.0 / static_cast<double>(step.count()));

    test::SimBot s(options, setup);
    sim::GameServer& server = *s.sim;
    SimTap tap;
    server.SetLogEcho([&tap](const std::string& line) { tap.lines.push_back(line); });
    server.transcript().SetPrinter(
        [&tap](const std::string& line) { tap.transcript.push_back(line); }, true);
    server.rcon().SetRecording(true);
    server.AdvanceTo(30s);  // players there before the bot starts
    s.Start();  // reading starts at the log's end: what the simulator wrote so far is not the bot's
    SoakModel model(setup, server.rotation(), server.options().badWords);
    {
        model.FollowJoins(tap.lines);
        tap.lines.clear();
        std::vector<SoakAnswer> start;
        for (const std::string& line : tap.transcript) {
            start.push_back(bench::ReadTranscriptLine(line));
        }
        model.Begin(start);
        tap.transcript.clear();
        server.rcon().ClearReceived();
    }
    std::fflush(stdout);
    const qint64 echoAtStart = echo.size();

    // Faults at poll times: they happen just after that poll, so no line is written to a log
    // between the bot's last read and the fault.
    const auto pollTime = [&](int tick) { return server.Now() + step * tick; };
    const auto spread = [ticks](int k, int n, int offset) {
        return std::clamp(static_cast<int>((k + 1) * static_cast<double>(ticks) / (n + 1)) + offset,
                          1, std::max(1, ticks - 10));
    };
    for (int k = 0; k < restarts; ++k) {
        server.ScheduleFault({sim::FaultKind::Restart, pollTime(spread(k, restarts, 0)), 10s});
    }
    for (int k = 0; k < rotations; ++k) {
        server.ScheduleFault({sim::FaultKind::Rotate, pollTime(spread(k, rotations, 37))});
    }
    for (int k = 0; k < truncations; ++k) {
        server.ScheduleFault({sim::FaultKind::Truncate, pollTime(spread(k, truncations, 53))});
    }

    // Written by this program into the simulator's log at the start of a tick, before the
    // simulator plays it: tick -> what happens.
    std::multimap<int, int> refillAt;
    std::multimap<int, int> unreadableAt;
    for (int k = 0; k < refills; ++k) {
        refillAt.emplace(spread(k, refills, 71), k);
    }
    for (int k = 0; k < unreadable; ++k) {
        unreadableAt.emplace(spread(k, unreadable, 19), k);
    }
    const std::string logPath = server.log().path();
    int refilled = 0;

    QThread simThread;
    simThread.setObjectName(QStringLiteral("simulator"));
    simThread.start();
    server.moveToThread(&simThread);

    std::vector<Sample> samples;
    const auto sample = [&](const std::string& when, int tick) {
        StatusLog& log = s.window.txtStatus();
        const std::optional<std::size_t> statusLogHeap = StatusLogHeap(log);
        samples.push_back({when, (tick * static_cast<double>(step.count())) / 3600000.0,
                           ResidentKiB(), HeapInUse(), statusLogHeap, log.entryCount(),
                           model.counts().lines});
    };
    sample("after the start", 0);

    QElapsedTimer wall;
    wall.start();
    double botCpu = 0;
    double botUser = 0;  // the same split as the kernel counts it (in its coarser steps)
    double botSystem = 0;
    int stoppedAt = 0;
    int played = 0;
    std::vector<std::string> mismatches;
    std::vector<std::string> carry;  // lines written during a tick: the next tick reads them
    const int warm = std::max(1, ticks / 100);
    for (int tick = 1; tick <= ticks; ++tick) {
        std::vector<std::string> linesRead = std::move(carry);
        carry.clear();
        InSimThread(server, [&] {
            // Cut in place: the game goes on writing from the start, and filler takes the file
            // past its old size before the bot polls again.
            std::uintmax_t oldSize = 0;
            const bool refill = refillAt.count(tick) > 0;
            if (refill) {
                oldSize = std::filesystem::file_size(logPath);
                server.TruncateLog();
            }
            server.AdvanceBy(step);
            if (refill) {
                std::string filler;
                const std::uintmax_t now = std::filesystem::file_size(logPath);
                while (now + filler.size() <= oldSize) {
                    filler +=
                        "  0:00 ------------------------------------------------------------\n";
                }
                AppendToLog(logPath, filler, tap.lines);
                ++refilled;
            }
            for (auto [at, end] = unreadableAt.equal_range(tick); at != end; ++at) {
                AppendToLog(logPath, UnreadableLine(at->second), tap.lines);
            }
            linesRead.insert(linesRead.end(), tap.lines.begin(), tap.lines.end());
            tap.lines.clear();
        });
        // A fresh countdown of the real timer's 30 s: only this loop's ticks run, and a timer the
        // bot stopped stays stopped.
        if (Running(s)) {
            s.bot.masterTimer.SetEnabled(true);
        }
        const double before = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto [userBefore, systemBefore] = ThreadUserSystem();
        s.bot.masterTimer.Tick();
        QCoreApplication::processEvents();
        botCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before;
        const auto [userAfter, systemAfter] = ThreadUserSystem();
        botUser += userAfter - userBefore;
        botSystem += systemAfter - systemBefore;
        played = tick;

        std::vector<std::string> commands;
        std::vector<SoakAnswer> answers;
        InSimThread(server, [&] {
            for (const sim::ReceivedDatagram& datagram : server.rcon().received()) {
                if (datagram.isRcon) {
                    commands.push_back(datagram.command);
                }
            }
            server.rcon().ClearReceived();
            carry = std::move(tap.lines);
            tap.lines.clear();
            for (const std::string& line : tap.transcript) {
                answers.push_back(bench::ReadTranscriptLine(line));
            }
            tap.transcript.clear();
        });
        const std::string mismatch = model.Check(tick, linesRead, commands, answers, carry);
        if (!mismatch.empty() && mismatches.size() < 5) {
            mismatches.push_back(mismatch);
        }
        if (!Running(s)) {
            stoppedAt = tick;
            break;
        }
        if (tick == warm) {
            sample("after 1 % of the run", tick);
        } else if (tick % (ticks / 10 == 0 ? 1 : ticks / 10) == 0) {
            sample(tick * 2 == ticks ? "middle" : tick == ticks ? "end" : "", tick);
        }
        if (wall.elapsed() > static_cast<qint64>(maxMinutes * 60000)) {
            break;
        }
    }
    const double wallSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
    double simCpu = 0;
    int generation = 0;
    InSimThread(server, [&] {
        simCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        generation = server.log().generation();
        server.moveToThread(app.thread());
    });
    simThread.quit();
    simThread.wait();
    if (samples.back().when != "end") {
        sample(played == ticks ? "end" : "end (early)", played);
    }

    const SoakCounts& c = model.counts();
    std::fprintf(
        report,
        "Soak: %.2f h of the simulator's clock in %d ticks of %lld ms (%d of %d played), %.1f s "
        "real\n",
        played * static_cast<double>(step.count()) / 3600000.0, played,
        static_cast<long long>(step.count()), played, ticks, wallSeconds);
    std::fprintf(
        report,
        "Traffic: %lld log lines, %lld chat lines, %lld map starts, %lld map lines, %lld joins, "
        "%lld swears, %lld !nextmap, %lld broadcasts due\n",
        static_cast<long long>(c.lines), static_cast<long long>(c.chatLines),
        static_cast<long long>(c.mapStarts), static_cast<long long>(c.mapLines),
        static_cast<long long>(c.joins), static_cast<long long>(c.swears),
        static_cast<long long>(c.nextMaps), static_cast<long long>(c.broadcasts));
    std::fprintf(report,
                 "Faults scheduled: %d restarts, %d rotations, %d truncations, %d truncations in "
                 "place refilled past the old size (%d done), %d unreadable lines (the log's "
                 "generation: %d)\n",
                 restarts, rotations, truncations, refills, refilled, unreadable, generation);
    std::fprintf(report, "Commands: %lld sent, %lld not carried out (the server was down)\n",
                 static_cast<long long>(c.commands), static_cast<long long>(c.notCarriedOut));
    for (const std::string& lost : model.notCarriedOut()) {
        std::fprintf(report, "  not carried out at %s\n", lost.c_str());
    }
    std::fprintf(report,
                 "Lines lost: %lld (joins %lld, swears %lld, !nextmap %lld); broadcasts lost %lld; "
                 "commands not called for %lld; ticks that differed %lld\n",
                 static_cast<long long>(c.lostLines), static_cast<long long>(c.lostJoins),
                 static_cast<long long>(c.lostSwears), static_cast<long long>(c.lostNextMaps),
                 static_cast<long long>(c.lostBroadcasts),
                 static_cast<long long>(c.unexpectedCommands),
                 static_cast<long long>(c.mismatchedTicks));
    std::fprintf(report, "Kicks that removed another player than the swearer: %lld\n",
                 static_cast<long long>(c.wrongKicks));
    std::fprintf(report,
                 "Commands to the wrong player: %lld private lines, %lld kicks; dropped as their "
                 "slot changed hands: %lld\n",
                 static_cast<long long>(c.wrongPlayerLines),
                 static_cast<long long>(c.wrongPlayerKicks), static_cast<long long>(c.dropped));
    std::fprintf(report,
                 "Bot stops: %d%s (FatalError %d, core active %d, master timer running %d)\n",
                 stoppedAt == 0 ? 0 : 1,
                 stoppedAt == 0 ? "" : (" at tick " + std::to_string(stoppedAt)).c_str(),
                 s.bot.switches.FatalError ? 1 : 0, s.bot.switches.CoreActive ? 1 : 0,
                 s.bot.masterTimer.Enabled() ? 1 : 0);
    std::fprintf(
        report,
        "Memory (RSS: the whole process, the simulator keeps no history; heap: glibc's "
        "main arena, the bot's thread: the simulator's thread has an arena of its own):\n");
    std::fprintf(report, "  %-22s %7s %10s %12s %14s %16s %14s\n", "when", "sim h", "lines",
                 "RSS MiB", "heap used KiB", "status log KiB", "status entries");
    for (const Sample& m : samples) {
        std::fprintf(report, "  %-22s %7.2f %10lld %12.2f %14.2f %16s %14zu\n", m.when.c_str(),
                     m.simHours, static_cast<long long>(m.lines), m.residentKiB / 1024.0,
                     static_cast<double>(m.heapBytes) / 1024.0,
                     m.statusLogHeap ? QByteArray::number(
                                           static_cast<double>(*m.statusLogHeap) / 1024.0, 'f', 2)
                                           .constData()
                                     : "n/a",
                     m.statusEntries);
    }
    const Sample* warmSample = &samples.front();
    for (const Sample& m : samples) {
        if (m.when == "after 1 % of the run") {
            warmSample = &m;
        }
    }
    const Sample& last = samples.back();
    const auto kib = [](std::size_t later, std::size_t earlier) {
        return (static_cast<double>(later) - static_cast<double>(earlier)) / 1024.0;
    };
    const double heapGrowth = kib(last.heapBytes, warmSample->heapBytes);
    const bool statusLogMeasured = last.statusLogHeap && warmSample->statusLogHeap;
    const double statusLogGrowth =
        statusLogMeasured ? kib(*last.statusLogHeap, *warmSample->statusLogHeap) : 0.0;
    const double besideGrowth = heapGrowth - statusLogGrowth;
    const std::int64_t linesSinceWarm = last.lines - warmSample->lines;
    const double besidePer1000 =
        linesSinceWarm > 0 ? besideGrowth * 1000.0 / static_cast<double>(linesSinceWarm) : 0.0;
    std::fprintf(report,
                 "  from 1 %% of the run to the end: RSS %+.2f MiB, heap %+.2f KiB, of which the "
                 "status log %+.2f KiB; beside the status log %+.2f KiB over %lld log lines, "
                 "%+.2f KiB per 1000 (bound %.2f)\n",
                 (last.residentKiB - warmSample->residentKiB) / 1024.0, heapGrowth, statusLogGrowth,
                 besideGrowth, static_cast<long long>(linesSinceWarm), besidePer1000,
                 kGrowthBoundPer1000Lines);
    std::fprintf(report,
                 "CPU: bot ticks %.2f s (this thread's CPU clock around each tick and its event "
                 "processing; user %.2f s, system %.2f s), %.4f s per 1000 log lines, %.1f us "
                 "per command sent; simulator thread %.2f s; whole process %.2f s\n",
                 botCpu, botUser, botSystem,
                 c.lines > 0 ? botCpu * 1000.0 / static_cast<double>(c.lines) : 0.0,
                 c.commands > 0 ? botCpu * 1e6 / static_cast<double>(c.commands) : 0.0, simCpu,
                 CpuSeconds(CLOCK_PROCESS_CPUTIME_ID));
    if (records) {
        std::error_code none;
        const auto size = [&s, &none](const char* name) {
            const auto bytes = std::filesystem::file_size(s.Path(name), none);
            return none ? 0.0 : static_cast<double>(bytes) / 1024.0;
        };
        std::fprintf(report, "Player records: players.db %.1f KiB, its write-ahead log %.1f KiB\n",
                     size("players.db"), size("players.db-wal"));
    }
    // Every entry since the start, from the echo: one line each, after the time stamp.
    std::fflush(stdout);
    std::map<std::string, int> problems;
    int entriesSinceStart = 0;
    echo.seek(echoAtStart);
    while (!echo.atEnd()) {
        const QByteArray line = echo.readLine();
        const qsizetype text = line.indexOf("] ");
        ++entriesSinceStart;
        ++problems
            [line.mid(text < 0 ? 0 : text + 2).chopped(line.endsWith('\n') ? 1 : 0).toStdString()];
    }
    std::fprintf(report, "Status log entries since the start: %d%s\n", entriesSinceStart,
                 problems.empty() ? "" : ":");
    for (const auto& [message, count] : problems) {
        std::fprintf(report, "  %6d x %s\n", count, message.c_str());
    }
    for (const std::string& mismatch : mismatches) {
        std::fprintf(report, "%s", mismatch.c_str());
    }
    const bool grew = besidePer1000 > kGrowthBoundPer1000Lines || !statusLogMeasured;
    if (!statusLogMeasured) {
        std::fprintf(report,
                     "The status log's heap could not be measured: the growth beside it "
                     "is not known\n");
    } else if (grew) {
        std::fprintf(report,
                     "Memory grew beside the status log by %.2f KiB per 1000 log lines, above the "
                     "bound of %.2f\n",
                     besidePer1000, kGrowthBoundPer1000Lines);
    }
    std::fflush(report);
    const bool clean = c.lostLines == 0 && c.mismatchedTicks == 0 && stoppedAt == 0 &&
                       c.wrongPlayerLines == 0 && c.wrongPlayerKicks == 0 && !grew;
    return clean ? 0 : 1;
}
