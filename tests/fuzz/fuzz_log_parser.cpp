// Feeds arbitrary bytes to the log line parser. Whatever the input, the parser may only hand out
// whole fields, report an unreadable line on one status-log line, or report a handler's error; a
// handler that fails must end the chunk. Each line is also read alone: its name, guid and message
// lie inside it, and reading it twice gives the same event.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bot/core/BotError.h"
#include "bot/log/LogLine.h"
#include "bot/log/LogParser.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A name or message is one field of one line: it never holds a field or line separator.
void RequireOneField(const std::string& text) {
    Require(text.find(';') == std::string::npos && text.find('\n') == std::string::npos);
}

// The event of one line, read twice: the same both times, and every text of it a field of the line.
void CheckLineAlone(std::string_view line) {
    const quorvane::LogLineEvent event = quorvane::ReadLogLine(line);
    const quorvane::LogLineEvent again = quorvane::ReadLogLine(line);
    Require(event.kind == again.kind && event.player.slot == again.player.slot &&
            event.player.name == again.player.name && event.player.guid == again.player.guid &&
            event.message == again.message && event.error.has_value() == again.error.has_value());
    if (event.error) {
        return;
    }
    RequireOneField(event.player.name);
    RequireOneField(event.player.guid);
    RequireOneField(std::string(event.message));
    // The message points into the line.
    Require(event.message.empty() ||
            (event.message.data() >= line.data() &&
             event.message.data() + event.message.size() <= line.data() + line.size()));
    const bool chat =
        event.kind == quorvane::LogEventKind::Say || event.kind == quorvane::LogEventKind::SayTeam;
    Require(chat || event.message.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view chunk(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start < chunk.size();) {
        const std::size_t end = std::min(chunk.find('\n', start), chunk.size());
        CheckLineAlone(chunk.substr(start, end - start));
        start = end + 1;
    }

    bool fatalError = false;
    const std::int16_t privateSlots = 4;
    int errors = 0;
    int skipReports = 0;
    bool handlerThrew = false;
    quorvane::LogParser parser(
        [&](const std::string& text) {
            // A report is one line of the status log, whatever bytes the log held.
            Require(text.find_first_of("\r\n") == std::string::npos);
            if (text.rfind("> Unreadable log line ", 0) == 0) {
                ++skipReports;
            } else {
                ++errors;
                Require(text.rfind("> ParseLine caught an error: ", 0) == 0);
            }
        },
        fatalError, privateSlots);

    // A name starting with "!" makes the handler fail, so the fuzzer also reaches the path where
    // a feature's error ends the chunk.
    const auto check = [&](const quorvane::PlayerRef& player) {
        Require(!handlerThrew);
        RequireOneField(player.name);
        static_cast<void>(parser.IsPrivateSlot(player));
        if (!player.name.empty() && player.name.front() == '!') {
            handlerThrew = true;
            throw quorvane::BotError::OutOfRange();
        }
    };
    parser.Handlers().OnPlayerJoin = check;
    parser.Handlers().OnChat = [&](const quorvane::PlayerRef& player, const std::string& message) {
        RequireOneField(message);
        check(player);
    };
    parser.Handlers().RefreshMapName = [&] { Require(!handlerThrew); };

    parser.ParseLine(chunk);

    Require(errors == (fatalError ? 1 : 0));
    // Unreadable lines are reported at most once a minute.
    Require(skipReports <= 1);
    Require(!handlerThrew || fatalError);
    return 0;
}
