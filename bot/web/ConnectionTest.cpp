/*
 * Runs one rcon test on request. Request marks the test Waiting and queues Run with ControlTurns,
 * so a second request while one waits is dropped. Run reads settings.txt afresh and sends
 * sv_hostname to the configured address and port. It then turns the reply into a sentence in
 * result_, sets ok_, marks Done and reports through display. result() converts that sentence from
 * the server's code page to UTF-8.
 */
#include "bot/web/ConnectionTest.h"

#include "bot/app/Bot.h"
#include "bot/core/BotError.h"
#include "bot/core/Conversions.h"
#include "bot/core/Frontend.h"
#include "bot/core/SettingKeys.h"
#include "bot/rcon/ReplyValue.h"
#include "bot/web/ControlTurns.h"

namespace quorvane {

ConnectionTest::ConnectionTest(Bot& bot, ControlTurns& turns,
                               std::function<void(const StatusText&)> display)
    : bot_(bot), turns_(turns), display_(std::move(display)) {}

std::string ConnectionTest::result() const {
    return bot_.codePage.ToUtf8(result_);
}

void ConnectionTest::Request() {
    // Only one Run is ever queued at a time; a test that is Idle or Done may be requested again.
    if (state_ == State::Waiting) {
        return;
    }
    state_ = State::Waiting;
    turns_.RunWhenFree([this] { Run(); });
}

void ConnectionTest::Run() {
    SettingsStore settings;
    settings.SetPath(bot_.core.SettingsPath());
    // Cleared first, so a settings error or a refused exchange leaves ok_ false.
    ok_ = false;
    try {
        settings.ReadSettingsFile();
        const std::string host = settings.Get(key::cod_serverip);
        const int port = ToPortNumber(settings.Get(key::cod_serverport));
        const std::string where = host + " port " + std::to_string(port);
        const std::string reply =
            bot_.gateway.RconExec(settings.Get(key::cod_rconpassword), "sv_hostname", host, port);
        if (reply == "RCON_TIMEOUT") {
            result_ = "no answer from " + where;
        } else if (reply == "RCON_ERROR") {
            result_ = "the request to " + where + " could not be sent";
        } else if (reply == "RCON_BADPASS" || reply.rfind("Bad rconpassword", 0) == 0) {
            result_ = where + " rejected the rcon password";
        } else {
            ok_ = true;
            std::string name;
            try {
                name = ReplyValue(reply);
            } catch (const BotError&) {
                // When ReplyValue cannot parse the reply, the reply's first line is shown as the
                // name and the test still counts as passed.
                name = reply.substr(0, reply.find('\n'));
            }
            result_ = where + " answers: " + name;
        }
    } catch (const BotError& error) {
        // Any BotError in the try, from reading or from the exchange, is reported with the
        // settings.txt prefix, and ok_ stays false.
        result_ = "settings.txt: " + error.description();
    }
    state_ = State::Done;
    display_("Test connection: " + result_);
}

}  // namespace quorvane
