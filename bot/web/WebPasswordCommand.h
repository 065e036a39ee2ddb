#pragma once
// "--web-password [--config DIR]": sets the web page's password. The password is read from
// standard input (one line; typed without echo at a terminal), and only its hash is written to
// DIR/settings.txt as web_password_hash. Any program of the bot (the window's, the headless one)
// hands its arguments here before it starts a bot.

#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>

namespace quorvane {

// Nothing when the arguments do not ask for it; else the program's exit code: 0 when the hash
// was written, 1 with a message on errors when not. programFolder is the folder used without
// --config.
std::optional<int> RunWebPasswordCommand(const QStringList& arguments,
                                         const std::string& programFolder, std::FILE* in,
                                         std::FILE* out, std::FILE* errors);

}  // namespace quorvane
