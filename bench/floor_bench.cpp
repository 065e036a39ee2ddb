// The project's code beside the floor the machine sets for the same work, in one run, so the ratio
// holds whatever the load of the machine: each pair prints the floor, the code, and their ratio
// against its target.
//
//   rcon round trip: two processes ping-ponging 40-byte UDP datagrams with blocking send and
//   receive, beside the control's sendRcon (control model, dispatch identifier) against a server
//   process that answers every request at once with a 40-byte reply.
//
// Run: taskset -c 1 build/bin/floor_bench [--rounds N]   (taskset pins both processes to one core)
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
#include <functional>
#include <string>
#include <vector>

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

// A process that answers every datagram on `fd` at once with kReply, until it is killed or its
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
            sendto(fd, kReply.data(), kReply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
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

PairResult RconRoundTrip(const RconServerProcess& server, int rounds) {
    PairResult pair;
    pair.name = "rcon round trip on loopback";
    pair.floorName = "40-byte UDP ping-pong, blocking";
    pair.codeName = "sendRcon through the control model";
    pair.medianTarget = 1.5;
    pair.p99Target = 3.0;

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
    const platform::Variant expected(kReply.substr(10));
    const auto sendRcon = [&] {
        return control->Invoke(varnholt::ids::kSendRcon,
                               {std::string("127.0.0.1"), std::int32_t{port}, std::string("pw"),
                                std::string("sv_hostname"), std::int32_t{5000}}) == expected;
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

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: floor_bench [--rounds N]\n");
            return 1;
        }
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
    results.push_back(RconRoundTrip(rconServer, rounds));

    bool allMet = true;
    for (PairResult& pair : results) {
        allMet = Print(pair) && allMet;
    }
    kill(rconServer.pid, SIGTERM);
    waitpid(rconServer.pid, nullptr, 0);
    return allMet ? 0 : 2;
}
