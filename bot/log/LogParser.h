#pragma once
// Cuts the text that the log tailer read from the game server's log into lines, recognises each
// line's event and hands joins, chat lines and map changes to the features that act on them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bot/core/PlayerRef.h"
#include "bot/log/LogLine.h"
#include "bot/log/SlotRoster.h"

namespace quorvane {

// The features that act on log events plug in here. An empty handler is a feature that is not
// there yet: its lines are still read and checked, but nothing is called.
struct LogEventHandlers {
    std::function<void(const PlayerRef&)> OnPlayerJoin;
    std::function<void(const PlayerRef&, const std::string& message)> OnChat;
    std::function<void()> RefreshMapName;
    // Map starts only, before RefreshMapName.
    std::function<void()> RefreshRotation;
    // A quit line: the slot is free.
    std::function<void(std::int16_t slot)> OnPlayerQuit;
    // A kill line; empty: kill lines are read and nothing is called.
    std::function<void(const LogKill&)> OnKill;
};

// The clock that spaces the reports of unreadable lines.
using ReportClock = std::function<std::chrono::steady_clock::time_point()>;

class LogParser {
  public:
    // display writes one entry to the status log; fatalError is the bot's switch that stops it at
    // the next tick; privateSlots is the server's private-slot count as the cache holds it.
    LogParser(std::function<void(const std::string&)> display, bool& fatalError,
              const std::int16_t& privateSlots, ReportClock now = std::chrono::steady_clock::now);

    // Processes every line of chunk in order. A line that lacks the fields its event needs
    // (console output in the log, binary garbage, a line cut by a server restart) is skipped and
    // reported, at most once a minute, and the lines after it are read. A failure of a handler
    // is reported, sets the fatal-error switch and drops the rest of the chunk. A handler that
    // waits with the event loop running may see another tick's ParseLine run inside it.
    void ParseLine(std::string_view chunk);

    // Takes the join and quit lines of text just read from the log into the roster's view of the
    // log's head, before ParseLine handles them. Calls nothing, reports nothing and fails on
    // nothing: a line it cannot read is ParseLine's to report when its turn comes.
    void FollowAhead(std::string_view text);

    // True when the player's slot lies below the server's private-slot count.
    bool IsPrivateSlot(const PlayerRef& player) const;

    // Who holds which slot: ParseLine keeps the view at the line it handles. A chat line without
    // a name (the game drops colour codes and 8-bit letters from chat names) is named by its slot's
    // join name.
    SlotRoster& Roster() { return roster_; }
    const SlotRoster& Roster() const { return roster_; }

    LogEventHandlers& Handlers() { return handlers_; }

  private:
    // Updates the roster and calls the handler of a line read without error; message holds a chat
    // line's message for its handler.
    void Dispatch(LogLineEvent& event, std::string& message);
    void ReportUnreadable(std::string_view line);

    std::function<void(const std::string&)> display_;
    bool& fatalError_;
    const std::int16_t& privateSlots_;
    ReportClock now_;
    LogEventHandlers handlers_;
    SlotRoster roster_;
    // Lines handed to the parser since the program started, counted from 1.
    std::uint64_t lineNumber_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastUnreadableReport_;
};

}  // namespace quorvane
