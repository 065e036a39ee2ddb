#pragma once
// A whole bot with its window and its web page in a temporary program folder, against the
// simulated game server, and a small HTTP client for the page. The window's status log reaches the
// page through the StatusFeed, as in the program.

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bot/app/Bot.h"
#include "bot/ui/FrmFrontend.h"
#include "bot/web/PasswordHash.h"
#include "bot/web/StatusFeed.h"
#include "bot/web/WebFront.h"
#include "tests/support/Files.h"
#include "tools/sim/GameServer.h"

namespace quorvane::test {

// Blanks, a plus and an ampersand: the form's encoding must carry them.
inline const char* const kWebPassword = "pa ss+w&rd=7";

inline sim::SimOptions QuietSim(const QTemporaryDir& folder) {
    sim::SimOptions options;
    options.logPath = folder.filePath(QStringLiteral("games_mp.log")).toStdString();
    options.eventsPerMinute = 0;  // only the players a test lets join
    options.maxClients = 64;
    return options;
}

struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QByteArray Header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};

class WebBot {
  public:
    // extra settings join or replace the defaults; the web page listens on a free port.
    explicit WebBot(std::vector<std::pair<std::string, std::string>> extra = {})
        : sim((QStandardPaths::setTestModeEnabled(true), QuietSim(folder))),
          feed(window),
          bot(folder.path().toStdString(), feed),
          web(bot, feed) {
        window.AttachBot(&bot);
        bot.gateway.SetCommandPauseForTests(0);
        std::vector<std::pair<std::string, std::string>> settings{
            {"cod_logfile", sim.log().path()},
            // Far longer than a test: only the test's own ticks run.
            {"log_interval", "30000"},
            {"cod_serverip", sim.host()},
            {"cod_serverport", std::to_string(sim.port())},
            {"cod_rconpassword", sim.options().password},
            {"chat_startup_msg", "0"},
            {"web_enabled", "1"},
            {"web_port", "0"},
            {"web_password_hash", HashPassword(kWebPassword)},
        };
        for (auto& pair : extra) {
            const auto same =
                std::find_if(settings.begin(), settings.end(),
                             [&pair](const auto& setting) { return setting.first == pair.first; });
            if (same != settings.end()) {
                same->second = pair.second;
            } else {
                settings.push_back(pair);
            }
        }
        for (const char* name : {"customcmd.txt", "adverts.txt", "badwords.txt"}) {
            WriteBytes(Path(name), "");
        }
        std::string text;
        for (const auto& [key, value] : settings) {
            text += '"' + key + "\",\"" + value + "\"\r\n";
        }
        WriteSettingsFile(Path("settings.txt"), text);
    }

    std::string Path(const std::string& name) const {
        return folder.filePath(QString::fromStdString(name)).toStdString();
    }

    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(web.port()); }

    // One request; headers as given, no cookie jar, redirects not followed.
    HttpAnswer Request(const QByteArray& method, const QString& path,
                       const std::vector<std::pair<QByteArray, QByteArray>>& headers = {},
                       const QByteArray& body = {}) {
        QNetworkRequest request(QUrl(Base() + path));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        if (method == "POST") {
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/x-www-form-urlencoded"));
        }
        for (const auto& [name, value] : headers) {
            request.setRawHeader(name, value);
        }
        std::unique_ptr<QNetworkReply> reply(http.sendCustomRequest(request, method, body));
        QEventLoop wait;
        QObject::connect(reply.get(), &QNetworkReply::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(10000, &wait, &QEventLoop::quit);
        wait.exec();
        HttpAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.headers = reply->rawHeaderPairs();
        return answer;
    }

    // The form of the login page as a browser sends it: blanks as "+", the rest escaped.
    static QByteArray PasswordForm(const QString& password) {
        return "password=" + QUrl::toPercentEncoding(password).replace("%20", "+");
    }

    HttpAnswer LogIn(const QString& password = QString::fromUtf8(kWebPassword)) {
        return Request("POST", QStringLiteral("/login"), {}, PasswordForm(password));
    }

    // Logs in and keeps the session's cookie and the CSRF token of its pages.
    void Session(const QString& password = QString::fromUtf8(kWebPassword)) {
        const HttpAnswer login = LogIn(password);
        QCOMPARE(login.status, 303);
        cookie = login.Header("Set-Cookie").split(';').first();
        const HttpAnswer page = Request("GET", QStringLiteral("/"), {{"Cookie", cookie}});
        const QByteArray marker = "name=\"csrf-token\" content=\"";
        const qsizetype at = page.body.indexOf(marker) + marker.size();
        csrfToken = page.body.mid(at, page.body.indexOf('"', at) - at);
        QCOMPARE(csrfToken.size(), 64);
    }

    HttpAnswer Get(const QString& path) { return Request("GET", path, {{"Cookie", cookie}}); }
    HttpAnswer Post(const QString& path, const QByteArray& body = {}) {
        return Request("POST", path, {{"Cookie", cookie}, {"X-CSRF-Token", csrfToken}}, body);
    }

    QTemporaryDir folder;
    sim::GameServer sim;
    FrmFrontend window;
    StatusFeed feed;
    Bot bot;
    WebFront web;
    QNetworkAccessManager http;
    QByteArray cookie;
    QByteArray csrfToken;
};

}  // namespace quorvane::test
