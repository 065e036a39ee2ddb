/*
 * Builds the help texts for the command page and the broadcast page from fixed lines. Each text is
 * its own opening lines, then the shared list of message variables, then an empty line and the
 * forum line, all joined by CR LF in JoinLines.
 */
#include "bot/ui/HelpTexts.h"

#include <initializer_list>

namespace quorvane {
namespace {

// One line per variable: the variable, a tab, what it stands for.
constexpr const char* kVariableLines[] = {
    "%n\tThe name of the player who used the command (without colours)",
    "%s\tThe name of the server",
    "%m\tThe name of the next map",
    "%g\tThe gametype that will be used on the next map",
    "%t\tThe current time",
    "%d\tThe current date",
    "%v\tThe running Quorvane version",
};

// Both help texts end with this line, after an empty one.
constexpr const char* kForumLine =
    "Post on the Quorvane forums if you'd like to make suggestions for others.";

// The lines before the variable lines, the variable lines, the lines after them.
std::string JoinLines(std::initializer_list<std::string> before,
                      std::initializer_list<std::string> after) {
    // Lines are joined with CR LF between them and none after the last. An empty string still adds
    // a line, so it shows as a blank one.
    std::string text;
    bool first = true;
    const auto addLine = [&](const std::string& line) {
        if (first) {
            text = line;
            first = false;
        } else {
            text += "\r\n" + line;
        }
    };
    for (const std::string& line : before) {
        addLine(line);
    }
    // The variable lines always sit between the two lists. For the command text that is 3 opening
    // lines, 7 variable lines and 2 closing lines: 12 lines in all.
    for (const char* line : kVariableLines) {
        addLine(line);
    }
    for (const std::string& line : after) {
        addLine(line);
    }
    return text;
}

}  // namespace

std::string CommandHelpText() {
    return JoinLines(
        {"Add a command in the list on the left and use the 'response' box to set what message "
         "Quorvane displays when players use the command. (Note that anyone can use the commands)",
         "",
         "You can also use special variables to place real-time stats into the response message. "
         "Currently the supported variables are as follows: "},
        {"", kForumLine});
}

// The opening list ends with a line holding one space, so the variable lines follow a line that
// looks blank. With the 7 variables and the 2 closing lines, the text has 13 lines.
std::string BroadcastHelpText() {
    return JoinLines(
        {"This window configures broadcasts, which are messages that are displayed by console "
         "every x seconds (you can decide using the box on the right). ",
         "",
         "You can use the first tick box to set whether the order of the messages is random "
         "(note: you must have 5 or more messages) or whether Quorvane should use the order you "
         "specify in the box below. The second tickbox allows you to set whether broadcasts "
         "should start with the global chat prefix (you can configure this on the Misc tab). The "
         "large box is where you enter the actual text for the broadcasts. Like with custom "
         "commands, you can use variables in broadcasts to display live information. Currently "
         "the supported variables are as follows: ",
         " "},
        {"", kForumLine});
}

}  // namespace quorvane
