#include "bot/features/ListEntry.h"

#include "bot/features/PlainText.h"

namespace quorvane {

ListEntry ListEntry::Parse(std::string_view line) {
    std::string_view word = TrimSpaces(line);
    if (word.empty()) {
        return {};
    }
    const bool runsOnFront = word.front() == '*';
    const bool runsOnBack = word.back() == '*';
    if (!runsOnFront && !runsOnBack) {
        // As lists were always read: the spaces an admin put around a word are part of it.
        return {std::string(line), Edge::AsSwitchSays, Edge::AsSwitchSays};
    }
    word.remove_prefix(runsOnFront ? 1 : 0);
    if (!word.empty()) {
        word.remove_suffix(runsOnBack ? 1 : 0);
    }
    if (TrimSpaces(word).empty()) {
        return {};
    }
    return {std::string(word), runsOnFront ? Edge::RunsOn : Edge::WordEdge,
            runsOnBack ? Edge::RunsOn : Edge::WordEdge};
}

}  // namespace quorvane
