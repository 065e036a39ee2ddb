#pragma once
// actions.log beside settings.txt: one UTF-8 line for every action the bot takes on a player and
// for every start and stop of the core, so an admin can see afterwards what the bot did and why.
// Fields are tab-separated; the file is readable by its owner only and is rotated to .1 to .3 once
// it passes its size limit. A write that fails is reported once and never stops the bot; a line
// is written whole or not at all. Only a regular file is opened, and without waiting, so a FIFO
// or device put in its place cannot hold the bot up.

#include <QDateTime>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bot/core/StatusText.h"

namespace quorvane {

enum class ActionKind {
    Warned,
    Kicked,
    KickedThroughPunkBuster,
    KickedForBadName,
    Greeted,
    AnsweredCommand,
    DroppedSlotChangedHands,
    CoreStarted,
    CoreStartFailed,
    CoreStopped,
    // An admin's command from the game's chat, and a player's report.
    AdminCommand,
    Reported,
    // A change an admin made on the web page: a ban lifted or added, settings applied, a login.
    Web,
};

// The journal's word for an action: "warned", "kicked for a bad name", ...
const char* ActionKindText(ActionKind kind);

// One journal line's content, in UTF-8. slot is -1 for the core's own events.
struct JournalEntry {
    ActionKind kind = ActionKind::Warned;
    int slot = -1;
    std::string name;
    std::string why;
};

// The line without its line feed: time (ISO 8601, local, with its offset), kind, slot, name, why.
// Name and why are written with EscapeField, so a field holds no tab, line end or control byte.
std::string JournalLine(const JournalEntry& entry, const QDateTime& time);

// One line of the journal read back: its fields as written, the escapes undone.
struct JournalRecord {
    std::string time;
    std::string kind;
    std::string slot;
    std::string name;
    std::string why;
};

// Reads a line that JournalLine wrote; nothing for a line of another shape.
std::optional<JournalRecord> ReadJournalLine(std::string_view line);

class ActionJournal {
  public:
    explicit ActionJournal(std::function<void(const StatusText&)> display);

    // The file; a change of path or switch takes effect at the next Append, and gives a journal
    // switched off for a file that is none another try.
    void SetPath(std::string path) {
        path_ = std::move(path);
        notAFile_ = false;
    }
    const std::string& path() const { return path_; }
    void SetEnabled(bool enabled) {
        enabled_ = enabled;
        notAFile_ = false;
    }
    bool enabled() const { return enabled_; }

    void Append(const JournalEntry& entry, const QDateTime& time = QDateTime::currentDateTime());

    // Past this size the file is renamed .1 (the older ones move up to .3) before the next line.
    static constexpr std::int64_t kRotationSize = 10 * 1024 * 1024;
    void SetRotationSizeForTests(std::int64_t bytes) { rotationSize_ = bytes; }

  private:
    // Moves .2 to .3, .1 to .2 and the file to .1; the oldest is dropped. A step that fails stops
    // the steps after it, so no file is renamed over another. The system's reason, or empty.
    std::string Rotate();
    void Failed(const std::string& reason);

    std::function<void(const StatusText&)> display_;
    std::string path_;
    bool enabled_ = true;
    std::int64_t rotationSize_ = kRotationSize;
    // A failure is reported once; a write that succeeds again re-arms the report.
    bool failureReported_ = false;
    // The path names something else than a regular file: the journal is off until the next
    // SetPath or SetEnabled.
    bool notAFile_ = false;
    // A rotation that failed is said once and tried again at most once a minute; the journal
    // goes on growing in place meanwhile.
    bool rotationFailureReported_ = false;
    std::chrono::steady_clock::time_point nextRotation_{};
};

}  // namespace quorvane
