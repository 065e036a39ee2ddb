// The project's code beside the floor the machine sets for the same work, in one run, so the ratio
// holds whatever the load of the machine: each pair prints the floor, the code, and their ratio
// against its target.
//
//   rcon round trip: two processes ping-ponging 40-byte UDP datagrams with blocking send and
//   receive, beside the control's sendRcon (control model, dispatch identifier) against a server
//   process that answers as the game's engine does: a one-line reply of 40 bytes, or the header
//   alone for a command that prints nothing, and the end marker's query behind it.
//
//   log parsing: one pass that finds each line feed and each ';' with memchr, beside ParseLine
//   handed the whole text at once, as a tick hands it what it read: a real log repeated to 7.5 MB,
//   and its kill and damage lines alone. Then the cost of one line of each kind, against a chat
//   line.
//
// Run: taskset -c 1 build/bin/floor_bench [--rounds N] [--log FILE]
//   (taskset pins both processes to one core; FILE defaults to the real log sample of the tests)
// A pair is one function that returns its PairResult; main runs each and prints them together.

#include <QApplication>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bot/log/LogParser.h"
#include "platform/ControlModel.h"
#include "rconctl/VarnholtIds.h"

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds per operation.
struct Samples {
    std::vector<double> us;

    double Quantile(double q) {
        std::sort(us.begin(), us.end());
        return us.empty() ? 0
                          : us[std::min(us.size() - 1, static_cast<std::size_t>(q * us.size()))];
    }
};

struct PairResult {
    std::string name;
    std::string floorName;
    std::string codeName;
    Samples floor;
    Samples code;
    double medianTarget = 0;  // code median / floor median at most
    double p99Target = 0;     // code p99 / floor p99 at most; 0: none
    std::size_t bytes = 0;    // bytes one operation works through; 0: not a throughput
};

// Times `operation` `count` times into `samples`; false as soon as it fails.
bool Time(Samples& samples, int count, const std::function<bool()>& operation) {
    for (int i = 0; i < count; ++i) {
        const Clock::time_point start = Clock::now();
        if (!operation()) {
            return false;
        }
        samples.us.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return true;
}

bool Print(PairResult& pair) {
    const double floorMedian = pair.floor.Quantile(0.5);
    const double floorP99 = pair.floor.Quantile(0.99);
    const double codeMedian = pair.code.Quantile(0.5);
    const double codeP99 = pair.code.Quantile(0.99);
    const double medianRatio = codeMedian / floorMedian;
    const double p99Ratio = codeP99 / floorP99;
    const bool medianMet = medianRatio <= pair.medianTarget;
    const bool p99Met = pair.p99Target <= 0 || p99Ratio <= pair.p99Target;
    std::printf("== %s (%zu samples each)\n", pair.name.c_str(), pair.code.us.size());
    std::printf("  %-44s median %8.2f us   p99 %8.2f us\n", pair.floorName.c_str(), floorMedian,
                floorP99);
    std::printf("  %-44s median %8.2f us   p99 %8.2f us\n", pair.codeName.c_str(), codeMedian,
                codeP99);
    if (pair.bytes > 0) {
        // Bytes per microsecond are megabytes per second.
        std::printf(
            "  throughput                                   floor %8.0f MB/s   code %8.0f MB/s\n",
            static_cast<double>(pair.bytes) / floorMedian,
            static_cast<double>(pair.bytes) / codeMedian);
    }
    std::printf("  ratio                                        median %8.2fx (target %.1fx %s)",
                medianRatio, pair.medianTarget, medianMet ? "met" : "MISSED");
    if (pair.p99Target > 0) {
        std::printf("   p99 %6.2fx (target %.1fx %s)", p99Ratio, pair.p99Target,
                    p99Met ? "met" : "MISSED");
    }
    std::printf("\n");
    return medianMet && p99Met;
}

// ---- rcon round trip ----

constexpr std::size_t kDatagramBytes = 40;
// The server's answer to every request: the reply header and 30 bytes of text.
const std::string kReply =
    std::string("\xFF\xFF\xFF\xFF", 4) + "print\n" + "\"sv_hostname\" is:\"Server^7\"\n\n\n";

const std::string kEmptyReply = kReply.substr(0, 10);
const std::string kInfoQuery =
    "\xFF\xFF\xFF\xFF"
    "getinfo ";
const std::string kSilentCommand = "say";

// The answer to one datagram, as the engine gives it: the info string with the challenge to
// "getinfo", the header alone to a command that prints nothing, kReply to anything else (the
// ping of the floor included).
std::string AnswerTo(std::string_view request) {
    if (request.starts_with(kInfoQuery)) {
        std::string answer =
            "\xFF\xFF\xFF\xFF"
            "infoResponse\n\\hostname\\Server\\challenge\\";
        answer.append(request.substr(kInfoQuery.size()));
        return answer;
    }
    if (request.find(" " + kSilentCommand + " ") != std::string_view::npos) {
        return kEmptyReply;
    }
    return kReply;
}

// A process that answers every datagram on `fd` at once (AnswerTo), until it is killed or its
// parent ends. Started before Qt, so the child is a plain process.
pid_t StartAnsweringProcess(int fd) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    char buffer[2048];
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got >= 0) {
            const std::string answer =
                AnswerTo(std::string_view(buffer, static_cast<std::size_t>(got)));
            sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }
}

int BoundLoopbackSocket(sockaddr_in& address) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("floor_bench: socket");
        std::exit(1);
    }
    return fd;
}

struct RconServerProcess {
    sockaddr_in address{};
    pid_t pid = -1;
};

// `command`'s round trip: sendRcon until its whole reply `expected` (its end marked by the server,
// as the engine marks it) against the ping-pong floor.
PairResult RconRoundTrip(const RconServerProcess& server, int rounds, const std::string& what,
                         const std::string& command, const std::string& expected,
                         double medianTarget) {
    PairResult pair;
    pair.name = "rcon round trip on loopback, " + what;
    pair.floorName = "40-byte UDP ping-pong, blocking";
    pair.codeName = "sendRcon through the control model";
    pair.medianTarget = medianTarget;
    pair.p99Target = 2 * medianTarget;

    sockaddr_in local{};
    const int fd = BoundLoopbackSocket(local);
    connect(fd, reinterpret_cast<const sockaddr*>(&server.address), sizeof server.address);
    const std::string ping(kDatagramBytes, 'p');
    char pong[2048];
    const auto pingPong = [&] {
        return send(fd, ping.data(), ping.size(), 0) == static_cast<ssize_t>(ping.size()) &&
               recv(fd, pong, sizeof pong, 0) == static_cast<ssize_t>(kDatagramBytes);
    };

    QWidget window;
    auto control = platform::CreateControl(std::string(varnholt::ids::kProgId), &window);
    const int port = ntohs(server.address.sin_port);
    const platform::Variant reply(expected);
    const auto sendRcon = [&] {
        return control->Invoke(varnholt::ids::kSendRcon,
                               {std::string("127.0.0.1"), std::int32_t{port}, std::string("pw"),
                                command, std::int32_t{5000}}) == reply;
    };

    // Warm both up, then alternate in rounds so that both meet the same load of the machine.
    Samples warmUp;
    if (!Time(warmUp, 500, pingPong) || !Time(warmUp, 500, sendRcon)) {
        std::fprintf(stderr, "floor_bench: the server process does not answer as expected\n");
        std::exit(1);
    }
    for (int round = 0; round < rounds; ++round) {
        if (!Time(pair.floor, 2000, pingPong) || !Time(pair.code, 2000, sendRcon)) {
            std::fprintf(stderr, "floor_bench: an exchange failed\n");
            std::exit(1);
        }
    }
    close(fd);
    return pair;
}

// ---- log parsing ----

// The lines of a log, each with its LF, CR included where the server wrote one.
std::vector<std::string> LinesOf(const std::string& log) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = std::min(log.find('\n', start), log.size() - 1);
        lines.push_back(log.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

// What a line is, as a person reading the log would name it: the word after the time stamp, up to
// the first ';' or space.
std::string KindOfLine(std::string_view line) {
    std::size_t i = line.find_first_not_of(' ');
    i = i == std::string_view::npos ? line.size() : line.find(' ', i);
    i = i == std::string_view::npos ? line.size() : line.find_first_not_of(' ', i);
    if (i == std::string_view::npos) {
        return "(empty)";
    }
    const std::size_t end = std::min(line.find_first_of("; \t\r\n", i), line.size());
    return i == end ? "(empty)" : std::string(line.substr(i, end - i));
}

// lines repeated, in their order, until the text holds at least `bytes`.
std::string Repeated(const std::vector<std::string>& lines, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes && !lines.empty()) {
        for (const std::string& line : lines) {
            text += line;
        }
    }
    return text;
}

// One pass that finds each line feed and each ';' of text with memchr: the least any parser that
// cuts lines into fields has to do.
std::size_t MemchrFloor(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    std::size_t found = 0;
    while (at < end) {
        const auto* lineFeed = static_cast<const char*>(std::memchr(at, '\n', end - at));
        const char* const lineEnd = lineFeed != nullptr ? lineFeed : end;
        while (const auto* semicolon =
                   static_cast<const char*>(std::memchr(at, ';', lineEnd - at))) {
            ++found;
            at = semicolon + 1;
        }
        ++found;
        at = lineEnd + 1;
    }
    return found;
}

// The parser with the features stood in for by handlers that only look at what they are given.
struct BenchParser {
    bool fatalError = false;
    std::int16_t privateSlots = 2;
    quorvane::LogParser parser{[](const std::string&) {}, fatalError, privateSlots};

    BenchParser() {
        parser.Handlers().OnPlayerJoin = [](const quorvane::PlayerRef& player) {
            benchmark::DoNotOptimize(player.slot);
        };
        parser.Handlers().OnChat = [](const quorvane::PlayerRef& player,
                                      const std::string& message) {
            benchmark::DoNotOptimize(player.slot);
            benchmark::DoNotOptimize(message.data());
        };
        parser.Handlers().RefreshMapName = [] {};
    }
};

// Whole passes over text, floor and code taking turns, `passes` of each.
PairResult ParsePair(std::string name, const std::string& text, int passes) {
    PairResult pair;
    pair.name = std::move(name);
    pair.floorName = "memchr pass over LF and ';'";
    pair.codeName = "ParseLine on the whole text";
    pair.medianTarget = 1.5;
    pair.bytes = text.size();
    BenchParser code;
    const auto floorPass = [&] {
        benchmark::DoNotOptimize(MemchrFloor(text));
        return true;
    };
    const auto codePass = [&] {
        code.parser.ParseLine(text);
        return !code.fatalError;
    };
    Samples warmUp;
    Time(warmUp, 2, floorPass);
    Time(warmUp, 2, codePass);
    for (int i = 0; i < passes; ++i) {
        if (!Time(pair.floor, 1, floorPass) || !Time(pair.code, 1, codePass)) {
            std::fprintf(stderr, "floor_bench: the log did not parse\n");
            std::exit(1);
        }
    }
    return pair;
}

// Nanoseconds a line of each kind of the log costs the floor and ParseLine, each kind parsed
// alone; every kind against a chat line. True when no kind costs more than twice a chat line.
bool PrintLineCosts(const std::string& log, int passes) {
    constexpr std::size_t kBytesPerKind = 1 << 20;
    constexpr double kTarget = 2.0;
    std::map<std::string, std::vector<std::string>> byKind;
    for (const std::string& line : LinesOf(log)) {
        byKind[KindOfLine(line)].push_back(line);
    }
    struct Cost {
        std::string kind;
        double floorNs = 0;
        double codeNs = 0;
    };
    std::vector<Cost> costs;
    for (const auto& [kind, lines] : byKind) {
        const std::string text = Repeated(lines, kBytesPerKind);
        const double lineCount = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
        PairResult pair = ParsePair(kind, text, passes);
        costs.push_back({kind, pair.floor.Quantile(0.5) * 1000 / lineCount,
                         pair.code.Quantile(0.5) * 1000 / lineCount});
    }
    const auto chat = std::find_if(costs.begin(), costs.end(),
                                   [](const Cost& cost) { return cost.kind == "say"; });
    if (chat == costs.end()) {
        std::printf("== cost of a line by kind: the log has no chat line to compare with\n");
        return false;
    }
    std::printf("== cost of a line by kind (each kind parsed alone, %d passes of 1 MB)\n", passes);
    std::printf("  %-16s %10s %12s %14s\n", "kind", "floor ns", "ParseLine ns", "x chat line");
    double worst = 0;
    for (const Cost& cost : costs) {
        const double ratio = cost.codeNs / chat->codeNs;
        worst = std::max(worst, ratio);
        std::printf("  %-16s %10.1f %12.1f %13.2fx\n", cost.kind.c_str(), cost.floorNs, cost.codeNs,
                    ratio);
    }
    const bool met = worst <= kTarget;
    std::printf("  costliest kind                                       %8.2fx (target %.1fx %s)\n",
                worst, kTarget, met ? "met" : "MISSED");
    return met;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
        bytes.clear();
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10;
    std::string logPath = QUORVANE_LOG_SAMPLE;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            logPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: floor_bench [--rounds N] [--log FILE]\n");
            return 1;
        }
    }
    const std::string sample = ReadWholeFile(logPath);
    if (sample.empty()) {
        std::fprintf(stderr, "floor_bench: cannot read the log %s\n", logPath.c_str());
        return 1;
    }
    // The server processes are forked before Qt starts any thread.
    RconServerProcess rconServer;
    const int serverFd = BoundLoopbackSocket(rconServer.address);
    rconServer.pid = StartAnsweringProcess(serverFd);
    close(serverFd);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    std::vector<PairResult> results;
    // A command goes out with its end marker, and both are answered: two datagrams each way where
    // the floor sends one, so 3x the floor is 1.5x for each pair.
    results.push_back(RconRoundTrip(rconServer, rounds, "a one-line reply", "sv_hostname",
                                    kReply.substr(10), 3.0));
    results.push_back(
        RconRoundTrip(rconServer, rounds, "an empty reply", kSilentCommand + " hi", "", 3.0));
    // 1,200 copies of the 6 KB real sample: 7.5 MB, a long backlog in one chunk.
    const std::vector<std::string> sampleLines = LinesOf(sample);
    const std::string realLog = Repeated(sampleLines, sample.size() * 1200);
    results.push_back(ParsePair("real log, " + std::to_string(realLog.size() >> 10) + " KiB",
                                realLog, rounds * 3));
    std::vector<std::string> killLines;
    for (const std::string& line : sampleLines) {
        const std::string kind = KindOfLine(line);
        if (kind == "K" || kind == "D") {
            killLines.push_back(line);
        }
    }
    const std::string killLog = Repeated(killLines, realLog.size());
    results.push_back(
        ParsePair("kill and damage lines only, " + std::to_string(killLog.size() >> 10) + " KiB",
                  killLog, rounds * 3));

    bool allMet = true;
    for (PairResult& pair : results) {
        allMet = Print(pair) && allMet;
    }
    allMet = PrintLineCosts(sample, rounds * 3) && allMet;
    kill(rconServer.pid, SIGTERM);
    waitpid(rconServer.pid, nullptr, 0);
    return allMet ? 0 : 2;
}
