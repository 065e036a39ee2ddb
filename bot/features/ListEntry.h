#pragma once
// One line of the bad-word list or the allowed words, with the markers an admin may put at its
// ends: "stem*" begins a word and may run on ("bla*" finds "blah", not "oblate"), "*part" ends a
// word, "*part*" may lie anywhere inside one. A line without markers is taken as it stands, spaces
// included, and the whole-words switch decides where it may lie.

#include <string>
#include <string_view>

namespace quorvane {

struct ListEntry {
    // What the bytes beside an end of the entry may be.
    enum class Edge {
        AsSwitchSays,  // no marker: a word's edge with whole words on, anything with them off
        WordEdge,      // the end of a word: no letter or digit beside an end that is one
        RunsOn,        // a marker: the word may go on past this end
    };

    std::string word;  // without markers; a marked line also without the spaces around it
    Edge front = Edge::AsSwitchSays;
    Edge back = Edge::AsSwitchSays;

    // Nothing to look for (spaces only, or markers only): such a line takes no part.
    bool empty() const { return word.empty(); }

    // Whether the entry needs a word's edge at that end with the whole-words switch as given.
    static bool NeedsWordEdge(Edge edge, bool wholeWords) {
        return edge == Edge::WordEdge || (edge == Edge::AsSwitchSays && wholeWords);
    }

    static ListEntry Parse(std::string_view line);
};

}  // namespace quorvane
