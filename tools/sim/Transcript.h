#pragma once
// What the bot did on the simulated server: one entry per rcon request, printed as one line with
// the time of day and the level's time, so that a reader follows what was said, to whom, and who
// was kicked.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvane::sim {

// The local time of day to the millisecond, "12:04:05.123", as the transcript's lines begin.
std::string TimeOfDay(std::chrono::system_clock::time_point when);

enum class Action {
    Say,
    Tell,
    Kick,    // clientkick
    PbKick,  // pb_sv_kick
    Map,
    MapRotate,
    MapRestart,
    Query,  // a variable read
    Set,    // a variable written
    Status,
    Unknown,
    Refused,  // wrong password, or the server has none
};

struct TranscriptEntry {
    std::chrono::system_clock::time_point wallTime;
    std::int64_t gameMs = 0;
    std::string levelTime;  // as the log's time stamp
    Action action = Action::Unknown;
    std::string command;  // as received
    int slot = -1;        // tell and kicks: the slot addressed (pb_sv_kick's number less one)
    std::string player;   // who was in that slot, or empty
    // say and tell: the message; kicks: the reason; map: the new map; query and set: the name;
    // unknown: the command's first word; refused: the reply.
    std::string text;
    std::string value;  // query: the value answered; set: the value written; kicks: minutes
    // False when the request was lost to a fault: no answer, and nothing happened.
    bool carriedOut = true;
    std::chrono::milliseconds replyDelay{0};
};

// Whether an entry is something the bot did in the game (chat, kicks, maps, settings) rather than
// a question it asked.
bool IsAction(Action action);

// "12:04:05.123 [  3:25] say: Welcome" and the like.
std::string FormatEntry(const TranscriptEntry& entry);

class Transcript {
  public:
    // Every entry is kept (for tests) unless switched off for a long run.
    void SetKeeping(bool keep) { keep_ = keep; }
    // Receives the printed line of each action, and of questions too with `questions` on.
    void SetPrinter(std::function<void(const std::string&)> printer, bool questions = false);

    void Add(TranscriptEntry entry);

    const std::vector<TranscriptEntry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

  private:
    std::vector<TranscriptEntry> entries_;
    std::function<void(const std::string&)> printer_;
    bool questions_ = false;
    bool keep_ = true;
};

}  // namespace quorvane::sim
