#pragma once
// Bytes that would break a line of the bot's files or take over a terminal, written so they can
// neither: control bytes (C0 and DEL) from players' names and chat lines, shown as \xNN.

#include <string>

namespace quorvane {

// One field of a line of actions.log or bans.txt: tab, LF, CR and backslash as \t, \n, \r and
// \\, every other control byte as \xNN, so a line holds its fields in place and nothing in it
// acts on the terminal that shows it.
std::string EscapeField(const std::string& text);

// The field as it was before EscapeField. A backslash that starts no escape stays as it is, so a
// field written by hand reads as typed.
std::string UnescapeField(const std::string& text);

// Control bytes as \xNN, the line ends CR and LF left alone; for texts shown on a terminal.
std::string EscapeControlBytes(const std::string& text);

}  // namespace quorvane
