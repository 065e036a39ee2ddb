#include "bot/log/SlotRoster.h"

#include <algorithm>

namespace quorvane {

SlotRoster::Holder& SlotRoster::Holders::At(std::int16_t slot) {
    if (slot >= 0 && slot < kInPlace) {
        return inPlace_[static_cast<std::size_t>(slot)];
    }
    return aside_[slot];
}

const SlotRoster::Holder* SlotRoster::Holders::Find(std::int16_t slot) const {
    const Holder* holder = nullptr;
    if (slot >= 0 && slot < kInPlace) {
        holder = &inPlace_[static_cast<std::size_t>(slot)];
    } else if (const auto found = aside_.find(slot); found != aside_.end()) {
        holder = &found->second;
    }
    return holder != nullptr && holder->state != Holder::State::Unknown ? holder : nullptr;
}

int SlotRoster::Holders::HeldCount() const {
    const auto held = [](const Holder& holder) { return holder.state == Holder::State::Held; };
    int count = static_cast<int>(std::count_if(inPlace_.begin(), inPlace_.end(), held));
    for (const auto& [slot, holder] : aside_) {
        count += held(holder) ? 1 : 0;
    }
    return count;
}

int SlotRoster::PlayersAtHead() const {
    return atHead_.HeldCount();
}

void SlotRoster::Holders::Clear() {
    for (Holder& holder : inPlace_) {
        holder.state = Holder::State::Unknown;
    }
    aside_.clear();
}

void SlotRoster::Joined(View view, std::int16_t slot, std::string_view name) {
    // A slot that held a name keeps its storage for the next one.
    Holder& holder = Of(view).At(slot);
    holder.state = Holder::State::Held;
    holder.name.assign(name);
}

void SlotRoster::Quit(View view, std::int16_t slot) {
    Of(view).At(slot).state = Holder::State::Free;
}

void SlotRoster::Clear() {
    atLine_.Clear();
    atHead_.Clear();
}

const std::string* SlotRoster::JoinName(std::int16_t slot) const {
    const Holder* holder = atLine_.Find(slot);
    return holder != nullptr && holder->state == Holder::State::Held ? &holder->name : nullptr;
}

bool SlotRoster::StillHolds(const PlayerRef& player) const {
    using State = Holder::State;
    const Holder* head = atHead_.Find(player.slot);
    if (head == nullptr) {
        return true;
    }
    if (const Holder* line = atLine_.Find(player.slot)) {
        // Known at the line: the same join name, or still nobody.
        if (line->state == State::Held || head->state == State::Free) {
            return *head == *line;
        }
    } else if (head->state == State::Free) {
        return false;  // the player has left, and nobody took the slot yet
    }
    // The player joined before the bot read the log: the line's name is all there is to go by.
    return head->name == player.name || ChatFormOfName(head->name) == player.name;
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
