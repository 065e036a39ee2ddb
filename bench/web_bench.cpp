// The web page's costs against a whole bot and the simulated server with 50 players: the overview
// answered on loopback (a client on a thread of its own with one kept-alive connection, as a
// browser keeps one, measures each request from send to the last byte), and what 50 open live-log
// pages add to a tick of the master timer (each status line of the tick goes to every page).
// Prints percentiles; run build/bin/web_bench.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QWebSocket>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/web/WebBot.h"

using namespace quorvane;
using namespace quorvane::test;
using Clock = std::chrono::steady_clock;

namespace {

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void Report(const char* what, const std::vector<double>& ms) {
    std::printf("%-52s n=%zu  p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", what, ms.size(),
                Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0));
}

// GET path n times over one connection; the time of each answer in milliseconds.
std::vector<double> GetRepeatedly(int port, const std::string& path, const std::string& cookie,
                                  int n) {
    std::vector<double> times;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return times;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const std::string request = "GET " + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nCookie: " + cookie + "\r\n\r\n";
    std::string buffer;
    char chunk[65536];
    for (int i = 0; i < n; ++i) {
        const Clock::time_point start = Clock::now();
        if (send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
            break;
        }
        // Reads the head, then the body up to its Content-Length.
        std::size_t headEnd = std::string::npos;
        std::size_t length = 0;
        for (;;) {
            if (headEnd == std::string::npos &&
                (headEnd = buffer.find("\r\n\r\n")) != std::string::npos) {
                const std::size_t at = buffer.find("Content-Length: ");
                length = std::stoul(buffer.substr(at + 16));
            }
            if (headEnd != std::string::npos && buffer.size() >= headEnd + 4 + length) {
                buffer.erase(0, headEnd + 4 + length);
                break;
            }
            const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) {
                close(fd);
                return times;
            }
            buffer.append(chunk, static_cast<std::size_t>(got));
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    close(fd);
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // "--quick": a few rounds each, for a run under a memory checker.
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const int requests = quick ? 20 : 5000;
    const int tickRounds = quick ? 20 : 2000;
    WebBot web;
    web.bot.gateway.SetCommandPauseForTests(0);
    if (!web.web.Start()) {
        return 1;
    }
    web.bot.core.StartCore();
    for (int i = 0; i < 50; ++i) {
        web.sim.Join("Player^" + std::to_string(i % 10) + " number " + std::to_string(i));
    }
    web.Session();
    web.Get(QStringLiteral("/api/overview"));  // a page looks: the next tick asks the server
    web.bot.masterTimer.Tick();
    const int players = static_cast<int>(
        QJsonDocument::fromJson(web.Get(QStringLiteral("/api/players")).body).array().size());
    std::printf("players on the overview: %d\n", players);

    // The overview, 5000 times over one connection, the server in this thread's event loop.
    std::vector<double> overview;
    std::atomic<bool> done = false;
    std::thread client([&] {
        overview =
            GetRepeatedly(web.web.port(), "/api/overview", web.cookie.toStdString(), requests);
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    client.join();
    Report("GET /api/overview, 50 players, loopback", overview);

    // A tick that writes one status line, without and with 50 live pages.
    const auto ticks = [&](const char* what) {
        std::vector<double> times;
        for (int i = 0; i < tickRounds; ++i) {
            const Clock::time_point start = Clock::now();
            web.bot.masterTimer.Tick();
            web.feed.display("> Kicked Player^1 number 1 for bad language");
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            QCoreApplication::processEvents();  // the pages receive between ticks
        }
        Report(what, times);
        return std::pair{Percentile(times, 0.5), Percentile(times, 0.99)};
    };
    const auto without = ticks("tick + one status line, no live page");
    std::vector<std::unique_ptr<QWebSocket>> pages;
    for (int i = 0; i < 50; ++i) {
        auto page = std::make_unique<QWebSocket>(web.Base());
        QNetworkRequest request(
            QUrl(QStringLiteral("ws://127.0.0.1:%1/api/live").arg(web.web.port())));
        request.setRawHeader("Cookie", web.cookie);
        page->open(request);
        pages.push_back(std::move(page));
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && std::any_of(pages.begin(), pages.end(), [](const auto& page) {
               return page->state() != QAbstractSocket::ConnectedState;
           })) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    std::printf("live pages connected: %zd\n",
                std::count_if(pages.begin(), pages.end(), [](const auto& page) {
                    return page->state() == QAbstractSocket::ConnectedState;
                }));
    const auto with = ticks("tick + one status line, 50 live pages");
    std::printf("added by 50 live pages: p50 %.3f ms, p99 %.3f ms\n", with.first - without.first,
                with.second - without.second);
    return 0;
}
