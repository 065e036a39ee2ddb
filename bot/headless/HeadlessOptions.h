#pragma once
// The command line of the headless program: what to do and where the settings are.

#include <QStringList>
#include <string>

namespace quorvane {

struct HeadlessOptions {
    enum class Action { Run, Check, Setup, Version, Help };
    Action action = Action::Run;
    // The settings folder (settings.txt and the list files); empty: the program's own folder.
    std::string configFolder;
    // Where the bot writes files of its own (actions.log, bans.txt, sftp_known_hosts); empty:
    // the settings folder.
    std::string stateFolder;
    // A usage error in words; the program then prints it and ends with status 2.
    std::string error;
};

// The arguments after the program's name.
HeadlessOptions ParseHeadlessOptions(const QStringList& arguments);

// The text of --help.
std::string HeadlessUsage();

}  // namespace quorvane
