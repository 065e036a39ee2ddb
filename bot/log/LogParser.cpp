#include "bot/log/LogParser.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "bot/core/BotError.h"
#include "bot/log/LogLine.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace quorvane {
namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx"))) void ZeroUpperAvx() {
    _mm256_zeroupper();
}

// The window's code leaves the upper halves of the AVX registers in use; until they are cleared
// every SSE instruction waits on them, which makes a chat or join line cost twice as much. Clearing
// them is one instruction, on processors that have them.
void ClearUpperVectorHalves() {
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx) {
        ZeroUpperAvx();
    }
}
#else
void ClearUpperVectorHalves() {}
#endif

// The next line of chunk from start on, without its line end; moves start past it.
std::string_view TakeLine(std::string_view chunk, std::size_t& start) {
    const std::size_t end = std::min(chunk.find('\n', start), chunk.size());
    std::string_view line = chunk.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// A failure of a feature called for a line, as opposed to a line that cannot be read.
struct HandlerFailure {
    BotError error;
};

template <typename Call>
void CallHandler(const Call& call) {
    try {
        call();
    } catch (...) {
        throw HandlerFailure{CurrentError()};
    }
    ClearUpperVectorHalves();
}

// The first bytes of a line for the status log: letter controls as ^A to ^Z, other control bytes
// as \xNN, so garbage cannot break the status log's lines.
std::string Shown(std::string_view line) {
    constexpr std::size_t kShownBytes = 80;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : line.substr(0, kShownBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 1 && byte <= 26) {
            shown += '^';
            shown += static_cast<char>('A' + byte - 1);
        } else if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

LogParser::LogParser(std::function<void(const std::string&)> display, bool& fatalError,
                     const std::int16_t& privateSlots, ReportClock now)
    : display_(std::move(display)),
      fatalError_(fatalError),
      privateSlots_(privateSlots),
      now_(std::move(now)) {}

bool LogParser::IsPrivateSlot(const PlayerRef& player) const {
    return player.slot < privateSlots_;
}

void LogParser::FollowAhead(std::string_view text) {
    LogLineEvent event;
    std::size_t start = 0;
    while (start < text.size()) {
        // A line it cannot read is not looked at here; ParseLine judges it in its turn.
        ReadLogLine(TakeLine(text, start), event);
        if (event.error) {
            continue;
        }
        if (event.kind == LogEventKind::Join) {
            roster_.Joined(SlotRoster::View::AtHead, event.player.slot, event.player.name);
        } else if (event.kind == LogEventKind::Quit) {
            roster_.Quit(SlotRoster::View::AtHead, event.player.slot);
        }
    }
}

void LogParser::ParseLine(std::string_view chunk) {
    // Here and after each handler, which may run the window's code.
    ClearUpperVectorHalves();
    // Kept from line to line of this call, so names and messages keep their storage. A handler
    // that lets another tick's ParseLine run inside it finds its own line's texts untouched.
    LogLineEvent event;
    std::string message;
    std::size_t start = 0;
    while (start < chunk.size()) {
        const char* stage = "1";
        // Servers on Windows end their lines with CR LF; the CR belongs to the line end.
        const std::string_view line = TakeLine(chunk, start);
        ++lineNumber_;
        if (line.empty()) {
            continue;
        }
        try {
            stage = "1-1";
            ReadLogLine(line, event);
            stage = "1-2";
            if (event.error) {
                ReportUnreadable(line);
            } else if (event.kind != LogEventKind::Other && event.kind != LogEventKind::Damage) {
                Dispatch(event, message);
            }
        } catch (const HandlerFailure& failure) {
            fatalError_ = true;
            if (display_) {
                display_("> ParseLine caught an error: " + NumberAndDescription(failure.error) +
                         " (" + stage + ")");
            }
            return;
        } catch (...) {
            ReportUnreadable(line);
        }
    }
}

void LogParser::ReportUnreadable(std::string_view line) {
    constexpr auto kReportSpacing = std::chrono::minutes(1);
    const auto now = now_();
    if (lastUnreadableReport_ && now - *lastUnreadableReport_ < kReportSpacing) {
        return;
    }
    lastUnreadableReport_ = now;
    if (display_) {
        display_("> Unreadable log line " + std::to_string(lineNumber_) +
                 " skipped: " + Shown(line));
    }
}

void LogParser::Dispatch(LogLineEvent& event, std::string& message) {
    PlayerRef& player = event.player;
    switch (event.kind) {
        case LogEventKind::Join:
            roster_.Joined(SlotRoster::View::AtLine, player.slot, player.name);
            if (handlers_.OnPlayerJoin) {
                CallHandler([&] { handlers_.OnPlayerJoin(player); });
            }
            return;
        case LogEventKind::Say:
        case LogEventKind::SayTeam:
            if (handlers_.OnChat) {
                const std::string* joined = nullptr;
                if (player.name.empty() && (joined = roster_.JoinName(player.slot)) != nullptr) {
                    player.name = *joined;
                }
                message.assign(event.message);
                CallHandler([&] { handlers_.OnChat(player, message); });
            }
            return;
        case LogEventKind::Quit:
            roster_.Quit(SlotRoster::View::AtLine, player.slot);
            if (handlers_.OnPlayerQuit) {
                CallHandler([&] { handlers_.OnPlayerQuit(player.slot); });
            }
            return;
        case LogEventKind::Kill:
            if (handlers_.OnKill) {
                CallHandler([&] { handlers_.OnKill(event.kill); });
            }
            return;
        case LogEventKind::MapStart:
            // A new map may follow another rotation: read it before the map is looked up in it.
            if (handlers_.RefreshRotation) {
                CallHandler(handlers_.RefreshRotation);
            }
            [[fallthrough]];
        case LogEventKind::MapChange:
            if (handlers_.RefreshMapName) {
                CallHandler(handlers_.RefreshMapName);
            }
            return;
        case LogEventKind::Damage:
        case LogEventKind::Other:
            return;
    }
}

}  // namespace quorvane
