#pragma once
// A plain UDP rcon client for tests of the simulator: sends one request and collects the reply
// datagrams while the test's event loop runs.

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <chrono>
#include <string>
#include <vector>

namespace quorvane::test {

class RconClient {
  public:
    RconClient() { socket_.bind(QHostAddress(QHostAddress::LocalHost), 0); }

    void Send(std::int32_t port, const std::string& password, const std::string& command) {
        const std::string request = "\xFF\xFF\xFF\xFFrcon " + password + " " + command + "\r\n";
        socket_.writeDatagram(request.data(), static_cast<qint64>(request.size()),
                              QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port));
    }

    // The datagrams that arrive within `wait`, or until `quiet` passes without one once the
    // first has come.
    std::vector<std::string> Receive(
        std::chrono::milliseconds wait = std::chrono::seconds(2),
        std::chrono::milliseconds quiet = std::chrono::milliseconds(40)) {
        std::vector<std::string> got;
        QElapsedTimer clock;
        clock.start();
        qint64 last = -1;
        while (clock.elapsed() < wait.count() &&
               (last < 0 || clock.elapsed() - last < quiet.count())) {
            QTest::qWait(2);
            while (socket_.hasPendingDatagrams()) {
                const QByteArray data = socket_.receiveDatagram().data();
                got.emplace_back(data.constData(), static_cast<std::size_t>(data.size()));
                last = clock.elapsed();
            }
        }
        return got;
    }

    std::vector<std::string> Ask(std::int32_t port, const std::string& password,
                                 const std::string& command,
                                 std::chrono::milliseconds wait = std::chrono::seconds(2)) {
        Send(port, password, command);
        return Receive(wait);
    }

  private:
    QUdpSocket socket_;
};

}  // namespace quorvane::test
