/*
 * Runs one connection test at a time. Request marks it Waiting and hands Run to ControlTurns. Run
 * fills a missing server from settings.txt, stores the answer or the error text in result_, marks
 * the test Done and shows it in the status log. result_ stays in the server's code page until
 * result() converts it to UTF-8.
 */
#include "bot/web/WebConnectionTest.h"

#include "bot/app/Bot.h"
#include "bot/app/ConnectionTest.h"
#include "bot/core/BotError.h"
#include "bot/core/Conversions.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsDocument.h"
#include "bot/web/ControlTurns.h"

namespace quorvane {

WebConnectionTest::WebConnectionTest(Bot& bot, ControlTurns& turns,
                                     std::function<void(const StatusText&)> display)
    : bot_(bot), turns_(turns), display_(std::move(display)) {}

std::string WebConnectionTest::result() const {
    return bot_.codePage.ToUtf8(result_);
}

void WebConnectionTest::Request(std::optional<ServerAddress> server) {
    // A second request while one waits is dropped, server and all, so the queued Run tests the
    // first request's address.
    if (state_ == State::Waiting) {
        return;
    }
    state_ = State::Waiting;
    server_ = std::move(server);
    turns_.RunWhenFree([this] { Run(); });
}

void WebConnectionTest::Run() {
    try {
        if (!server_) {
            SettingsDocument settings(bot_.programFolder());
            settings.Load();
            server_ = ServerAddress{settings.Value(key::cod_serverip),
                                    ToPortNumber(settings.Value(key::cod_serverport)),
                                    settings.Value(key::cod_rconpassword)};
        }
        result_ = TestConnection(bot_.gateway, server_->host, server_->port, server_->password);
    } catch (...) {
        const BotError error = CurrentError();
        result_ = "The test could not run: " + error.description();
    }
    state_ = State::Done;
    display_("Test connection: " + result_);
}

}  // namespace quorvane
