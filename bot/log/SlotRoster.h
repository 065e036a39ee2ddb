#pragma once
// Who holds which slot of the game server, as far as the log shows: the name each slot joined
// with, from join and quit lines. Kept twice: at the line being handled, and at the log's head (the
// last line read, which may lie ahead of the line being handled, since the bot acts on lines
// seconds after the server wrote them). A command addressed to a slot goes out only while both
// agree on who holds it, so it never reaches the next player in that slot.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "bot/core/PlayerRef.h"

namespace quorvane {

class SlotRoster {
  public:
    enum class View { AtLine, AtHead };

    void Joined(View view, std::int16_t slot, std::string_view name);
    void Quit(View view, std::int16_t slot);

    // Nothing is known of any slot: reading starts at a new place in the log.
    void Clear();

    // The name the slot joined with, at the line being handled; nullptr when no join is known.
    const std::string* JoinName(std::int16_t slot) const;

    // Whether the log's head still shows in the player's slot the player that the line being
    // handled names: the same join name, or, for a slot whose join was not read, a join whose
    // name the line's (chat) name stands for. A slot the head knows nothing of has not changed.
    bool StillHolds(const PlayerRef& player) const;

    // How many slots the log's head shows held: the players known to be on the server.
    int PlayersAtHead() const;

  private:
    struct Holder {
        enum class State : std::uint8_t { Unknown, Free, Held };
        State state = State::Unknown;
        std::string name;  // while Held; kept as storage for the next name otherwise
        bool operator==(const Holder& other) const {
            return state == other.state && (state != State::Held || name == other.name);
        }
    };
    // One view. Every join and quit line updates it, so the slots a server has are kept in place
    // (no search, a name's storage reused); a slot number outside them, which no server writes, is
    // kept aside.
    class Holders {
      public:
        Holder& At(std::int16_t slot);
        // nullptr where nothing is known of the slot.
        const Holder* Find(std::int16_t slot) const;
        void Clear();
        int HeldCount() const;

      private:
        static constexpr int kInPlace = 128;
        std::array<Holder, kInPlace> inPlace_{};
        std::map<std::int16_t, Holder> aside_;
    };
    Holders atLine_;
    Holders atHead_;

    Holders& Of(View view) { return view == View::AtLine ? atLine_ : atHead_; }
};

// The name as chat lines carry it: each colour code (a caret and the character after it, unless
// that is a caret) taken out once, and every byte outside printable ASCII dropped.
std::string ChatFormOfName(std::string_view name);

}  // namespace quorvane
