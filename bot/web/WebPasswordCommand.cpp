/*
 * Handles the --web-password command line: it picks the settings folder, reads one password line
 * from the input, hashes it and stores the hash under web_password_hash. EchoOff hides typing only
 * while that line is read and restores the terminal when its scope ends; the plain password is
 * wiped once hashed. Each failure prints one line to errors and returns 1.
 */
#include "bot/web/WebPasswordCommand.h"

#include <QFile>
#include <QtGlobal>

#include "bot/core/BotError.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsStore.h"
#include "bot/core/TextFiles.h"
#include "bot/web/PasswordHash.h"

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace quorvane {
namespace {

// A password typed at a terminal is not shown; from a pipe it is read as it comes.
class EchoOff {
  public:
    explicit EchoOff(std::FILE* in) {
#ifdef Q_OS_UNIX
        fd_ = fileno(in);
        // Only a terminal whose settings can be read is changed; for a pipe or file active_ stays
        // false.
        if (isatty(fd_) && tcgetattr(fd_, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH also drops input typed before the switch. active_ is true only when the
            // change took, so the destructor restores only what was changed.
            active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
        }
#else
        (void)in;
#endif
    }
    ~EchoOff() {
#ifdef Q_OS_UNIX
        if (active_) {
            tcsetattr(fd_, TCSAFLUSH, &saved_);
        }
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool active() const {
        return active_;
    }

  private:
#ifdef Q_OS_UNIX
    int fd_ = -1;
    termios saved_{};
#endif
    bool active_ = false;
};

// One line without its line end; nothing at the end of the input.
std::optional<std::string> ReadLine(std::FILE* in) {
    std::string line;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        if (c == '\n') {
            // A CRLF line end loses its carriage return too, so "secret\r\n" and "secret\n" give
            // the same password.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        line += static_cast<char>(c);
    }
    // A last line without a line end is still returned; only EOF with nothing read gives nullopt,
    // while an empty line ending in '\n' gives "".
    if (line.empty()) {
        return std::nullopt;
    }
    return line;
}

// Overwrites the password's bytes before they are freed.
void Wipe(std::string& text) {
    // Writing through volatile keeps the compiler from dropping these stores as dead before
    // clear().
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[i] = 0;
    }
    text.clear();
}

}  // namespace

std::optional<int> RunWebPasswordCommand(const QStringList& arguments,
                                         const std::string& programFolder, std::FILE* in,
                                         std::FILE* out, std::FILE* errors) {
    if (!arguments.contains(QStringLiteral("--web-password"))) {
        return std::nullopt;
    }
    std::string folder = programFolder;
    const qsizetype config = arguments.indexOf(QStringLiteral("--config"));
    if (config >= 0) {
        // "--config" as the last argument has no folder after it.
        if (config + 1 >= arguments.size()) {
            std::fputs("--config wants the folder that holds settings.txt\n", errors);
            return 1;
        }
        folder = QFile::encodeName(arguments.at(config + 1)).toStdString();
    }
    if (!FileExists(folder)) {
        std::fprintf(errors, "No folder %s\n", folder.c_str());
        return 1;
    }

    std::optional<std::string> password;
    {
        EchoOff echoOff(in);
        // The prompt and the closing newline are printed only when echo was turned off, so piped
        // input gets no prompt on out.
        if (echoOff.active()) {
            std::fputs("Password for the web page: ", out);
            std::fflush(out);
        }
        password = ReadLine(in);
        if (echoOff.active()) {
            std::fputs("\n", out);
        }
    }
    // Both EOF and an empty line end here.
    if (!password || password->empty()) {
        std::fputs("No password given: nothing was changed\n", errors);
        return 1;
    }
    std::string hash = HashPassword(*password);
    // Wiped before the hash is checked, so the plain text is cleared on both paths.
    Wipe(*password);
    if (hash.empty()) {
        std::fputs("The password could not be hashed (out of memory): nothing was changed\n",
                   errors);
        return 1;
    }

    SettingsStore settings;
    settings.SetPath(FixTrailingSlash(folder) + "settings.txt");
    try {
        // A missing settings.txt is no error: the store starts empty and gets only the hash key.
        if (FileExists(settings.path())) {
            settings.ReadSettingsFile();
        }
        settings.Set(key::web_password_hash, hash);
    } catch (const BotError& error) {
        std::fprintf(errors, "%s: %s (%d); nothing was changed\n", settings.path().c_str(),
                     error.description().c_str(), error.number());
        return 1;
    }
    std::fprintf(out, "The web page's password is set (its hash is in %s)\n",
                 settings.path().c_str());
    return 0;
}

}  // namespace quorvane
