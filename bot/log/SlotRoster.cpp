#include "bot/log/SlotRoster.h"

namespace quorvane {

void SlotRoster::Joined(View view, std::int16_t slot, std::string_view name) {
    // A slot that held a name keeps its storage for the next one.
    std::optional<std::string>& holder = Of(view)[slot];
    if (holder) {
        holder->assign(name);
    } else {
        holder.emplace(name);
    }
}

void SlotRoster::Quit(View view, std::int16_t slot) {
    Of(view)[slot] = std::nullopt;
}

void SlotRoster::Clear() {
    atLine_.clear();
    atHead_.clear();
}

const std::string* SlotRoster::JoinName(std::int16_t slot) const {
    const auto found = atLine_.find(slot);
    return found != atLine_.end() && found->second ? &*found->second : nullptr;
}

bool SlotRoster::StillHolds(const PlayerRef& player) const {
    const auto head = atHead_.find(player.slot);
    if (head == atHead_.end()) {
        return true;
    }
    const auto line = atLine_.find(player.slot);
    if (line != atLine_.end()) {
        // Known at the line: the same join name, or still nobody.
        if (line->second || !head->second) {
            return head->second == line->second;
        }
    } else if (!head->second) {
        return false;  // the player has left, and nobody took the slot yet
    }
    // The player joined before the bot read the log: the line's name is all there is to go by.
    return *head->second == player.name || ChatFormOfName(*head->second) == player.name;
}

std::string ChatFormOfName(std::string_view name) {
    std::string chat;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '^' && i + 1 < name.size() && name[i + 1] != '^') {
            ++i;
            continue;
        }
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x20 && byte <= 0x7E) {
            chat += name[i];
        }
    }
    return chat;
}

}  // namespace quorvane
