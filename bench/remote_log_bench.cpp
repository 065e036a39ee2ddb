// A remote log over loopback, for FTP, SFTP and HTTP against the same servers the tests start:
// - BM_RemoteBytesPerTick: bytes on the wire and bytes of the log received per read, against the
//   bytes appended (a counting relay sits between the bot and the server; FTP's data connections
//   go around it and carry the log's bytes alone, so for FTP the relay counts the commands);
// - BM_RemoteTick64KiB: one read of 64 KiB of new lines, from the tick that asks to the tick that
//   has parsed them (wall time), and the time the user-interface thread spent in those ticks;
// - BM_RemoteTickNoGrowth: a tick and the size query it sends, when nothing was added.
// Run: bench/remote_log_bench (from the build's bin folder); not part of CTest.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "bot/core/CoreSwitches.h"
#include "bot/core/LoadedSettings.h"
#include "bot/log/LogParser.h"
#include "bot/log/LogTailer.h"
#include "bot/log/MasterTimer.h"
#include "bot/log/RemoteLog.h"
#include "tests/remote/FtpServer.h"
#include "tests/remote/HttpLogServer.h"
#include "tests/remote/SshServer.h"

namespace {

using quorvane::test::FtpServer;
using quorvane::test::HttpLogServer;
using quorvane::test::SshServer;

enum Protocol : int { kFtp, kSftp, kHttp };
const char* const kProtocolNames[] = {"ftp", "sftp", "http"};

// Kill, damage and chat lines, `size` bytes in whole lines.
std::string NewLines(std::size_t size) {
    const std::string lines =
        " 12:31 K;0;2;axis;Alpha;0;5;allies;Bravo;mp44_mp;130;MOD_RIFLE_BULLET;head\n"
        " 12:31 D;0;2;axis;Alpha;0;5;allies;Bravo;mp44_mp;30;MOD_RIFLE_BULLET;torso_upper\n"
        " 12:32 say;0;5;Bravo;\x15gg all\n";
    std::string text;
    while (text.size() + lines.size() + 16 <= size) {
        text += lines;
    }
    text += "  0:00 ";
    return text + std::string(size - text.size() - 1, '-') + "\n";
}

// A TCP relay on 127.0.0.1 that counts every byte it passes, both ways.
class CountingRelay {
  public:
    explicit CountingRelay(quint16 target) : target_(target) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener_, 8);
        socklen_t length = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~CountingRelay() {
        stop_ = true;
        // The acceptor first: until it ends, it may add to the passes.
        acceptor_.join();
        for (std::thread& pass : passes_) {
            pass.join();
        }
        close(listener_);
    }
    quint16 port() const { return port_; }
    std::int64_t bytes() const { return bytes_; }

  private:
    static sockaddr_in Loopback(quint16 port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }
    void Accept() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const int client = accept(listener_, nullptr, nullptr);
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = Loopback(target_);
            if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
                close(client);
                close(server);
                continue;
            }
            // As the two ends do: without it, small replies wait for the peer's delayed ACK.
            const int on = 1;
            setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            passes_.emplace_back([this, client, server] { Pass(client, server); });
        }
    }
    void Pass(int a, int b) {
        char buffer[65536];
        pollfd ends[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        while (!stop_) {
            if (poll(ends, 2, 50) <= 0) {
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                if ((ends[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                    continue;
                }
                const ssize_t got = read(ends[i].fd, buffer, sizeof(buffer));
                if (got <= 0) {
                    close(a);
                    close(b);
                    return;
                }
                bytes_ += got;
                for (ssize_t sent = 0; sent < got;) {
                    const ssize_t put =
                        write(ends[1 - i].fd, buffer + sent, static_cast<std::size_t>(got - sent));
                    if (put <= 0) {
                        break;
                    }
                    sent += put;
                }
            }
        }
        close(a);
        close(b);
    }

    int listener_ = -1;
    quint16 port_ = 0;
    quint16 target_;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> bytes_{0};
    std::thread acceptor_;
    std::vector<std::thread> passes_;
};

// One protocol's server serving a log that the benchmark appends to.
struct Server {
    QTemporaryDir served;
    QTemporaryDir keys;
    FtpServer ftp;
    SshServer ssh;
    HttpLogServer http;
    Protocol protocol;
    bool running = false;

    explicit Server(Protocol p) : protocol(p) {
        std::ofstream(LogPath(), std::ios::binary) << NewLines(4096);
        switch (protocol) {
            case kFtp:
                running = FtpServer::Unavailable().isEmpty() &&
                          ftp.Start(served.path(), QStringLiteral("bench"), QStringLiteral("pw"));
                break;
            case kSftp:
                running = SshServer::Unavailable().isEmpty() && ssh.Start(keys.path());
                break;
            case kHttp:
                running = http.Start(served.path());
                break;
        }
    }
    std::string LogPath() const {
        return served.filePath(QStringLiteral("games_mp.log")).toStdString();
    }
    quint16 port() const {
        return protocol == kFtp ? ftp.port() : protocol == kSftp ? ssh.port() : http.port();
    }
    std::string Url(quint16 viaPort) const {
        const std::string at = "@127.0.0.1:" + std::to_string(viaPort);
        switch (protocol) {
            case kFtp:
                return "ftp://bench:pw" + at + "/games_mp.log";
            case kSftp:
                return "sftp://" + SshServer::userName().toStdString() + at + LogPath();
            case kHttp:
                return "http://bench" + at + "/games_mp.log";
        }
        return {};
    }
    void Append(const std::string& bytes) const {
        std::ofstream(LogPath(), std::ios::binary | std::ios::app) << bytes;
    }
};

// Started at their first use, stopped before the application ends.
std::unique_ptr<Server> servers[3];

Server& ServerFor(Protocol protocol) {
    if (!servers[protocol]) {
        servers[protocol] = std::make_unique<Server>(protocol);
    }
    return *servers[protocol];
}

// The bot's tailer, parser and master timer following the server's log.
struct RemoteTail {
    QTemporaryDir folder;
    quorvane::CoreSwitches switches;
    quorvane::LoadedSettings loaded;
    std::int16_t privateSlots = 0;
    std::function<void(const std::string&)> display = [](const std::string&) {};
    quorvane::LogTailer tailer{display, switches, loaded};
    quorvane::LogParser parser{display, switches.FatalError, privateSlots};
    quorvane::MasterTimer timer{display, switches, loaded, tailer, parser};
    std::int64_t uiNanoseconds = 0;

    RemoteTail(const Server& server, quint16 viaPort) {
        const std::string programFolder = folder.path().toStdString() + "/";
        if (server.protocol == kSftp) {
            QFile::copy(server.ssh.userKeyPath(), folder.filePath(QStringLiteral("sftp_key")));
        }
        loaded.cod_logfile = server.Url(viaPort);
        timer.SetInterval(2000);
        parser.Handlers().OnChat = [](const quorvane::PlayerRef&, const std::string&) {};
        tailer.SetProgramFolder(programFolder);
        tailer.StartAtEnd();
        Settle();
        Cycle();
    }
    quorvane::RemoteLog& remote() { return *tailer.remote(); }
    // Waits, with the event loop running, for the transfer in flight.
    void Settle() {
        while (remote().Busy()) {
            // Sleeps until an event comes: the answer, or the HTTP server's sockets.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    void Tick() {
        QElapsedTimer clock;
        clock.start();
        timer.Tick();
        uiNanoseconds += clock.nsecsElapsed();
    }
    // A tick that sends a read, and the tick that takes its answer up.
    void Cycle() {
        Tick();
        Settle();
        Tick();
        Settle();
    }
};

void BM_RemoteBytesPerTick(benchmark::State& state, Protocol protocol, std::size_t appended) {
    Server& server = ServerFor(protocol);
    if (!server.running) {
        state.SkipWithError("the server cannot run here");
        return;
    }
    CountingRelay relay(server.port());
    RemoteTail tail(server, relay.port());
    const std::string lines = NewLines(appended);
    std::int64_t wire = 0;
    std::int64_t received = 0;
    for (auto _ : state) {
        state.PauseTiming();
        server.Append(lines);
        const std::int64_t wireBefore = relay.bytes();
        const std::int64_t receivedBefore = tail.remote().counters().bytesTransferred;
        state.ResumeTiming();
        tail.Tick();
        tail.Settle();
        state.PauseTiming();
        wire += relay.bytes() - wireBefore;
        received += tail.remote().counters().bytesTransferred - receivedBefore;
        tail.Tick();  // takes the bytes up; its size query is not counted
        tail.Settle();
        state.ResumeTiming();
    }
    if (tail.switches.FatalError) {
        state.SkipWithError("the tick failed");
    }
    const auto reads = static_cast<double>(state.iterations());
    state.counters["appended"] = static_cast<double>(lines.size());
    state.counters["log_bytes_received"] = static_cast<double>(received) / reads;
    state.counters["relay_bytes"] = static_cast<double>(wire) / reads;
}

void BM_RemoteTick64KiB(benchmark::State& state, Protocol protocol) {
    Server& server = ServerFor(protocol);
    if (!server.running) {
        state.SkipWithError("the server cannot run here");
        return;
    }
    RemoteTail tail(server, server.port());
    const std::string lines = NewLines(64 * 1024);
    tail.uiNanoseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        server.Append(lines);
        state.ResumeTiming();
        tail.Cycle();
    }
    if (tail.switches.FatalError) {
        state.SkipWithError("the tick failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
    state.counters["ui_thread_us"] =
        static_cast<double>(tail.uiNanoseconds) / 1000.0 / static_cast<double>(state.iterations());
}

void BM_RemoteTickNoGrowth(benchmark::State& state, Protocol protocol) {
    Server& server = ServerFor(protocol);
    if (!server.running) {
        state.SkipWithError("the server cannot run here");
        return;
    }
    RemoteTail tail(server, server.port());
    for (auto _ : state) {
        tail.Tick();
        tail.Settle();
    }
}

void Register() {
    for (const Protocol protocol : {kFtp, kSftp, kHttp}) {
        const std::string name = kProtocolNames[protocol];
        for (const std::size_t appended : {100, 4096, 65536}) {
            benchmark::RegisterBenchmark(
                ("BM_RemoteBytesPerTick/" + name + "/" + std::to_string(appended)).c_str(),
                BM_RemoteBytesPerTick, protocol, appended)
                ->Iterations(50)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
        // Wall time: the transfer runs on the remote log's thread, not the benchmark's.
        benchmark::RegisterBenchmark(("BM_RemoteTick64KiB/" + name).c_str(), BM_RemoteTick64KiB,
                                     protocol)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_RemoteTickNoGrowth/" + name).c_str(),
                                     BM_RemoteTickNoGrowth, protocol)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& server : servers) {
        server.reset();
    }
    return 0;
}
