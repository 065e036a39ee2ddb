// quorvane-rcon: a command-line host of the control Varnholt32.Varnholt. It creates the control
// through the control model by its programmatic identifier, exactly as the bot does, and calls it
// by dispatch identifier: one rcon command, the player list, or (un)registration of the library.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "Version.h"
#include "platform/ControlModel.h"
#include "rconctl/VarnholtIds.h"

namespace {

namespace ids = varnholt::ids;
using platform::Variant;

// Process exit codes. ExitFor maps the control's reply words onto them, and main returns
// kExitUsage and kExitControlModel for its own failures.
enum ExitStatus : int {
    kExitReply = 0,
    kExitUsage = 1,
    kExitTimeout = 2,
    kExitError = 3,
    kExitBadPass = 4,
    kExitControlModel = 5,
    kExitNoPass = 6,
};

const char kHelp[] =
    "Usage:\n"
    "  quorvane-rcon [--timeout MS] HOST PORT PASSWORD COMMAND...\n"
    "  quorvane-rcon --status [--timeout MS] HOST PORT PASSWORD\n"
    "  quorvane-rcon --register [LIBRARY]\n"
    "  quorvane-rcon --unregister [LIBRARY]\n"
    "  quorvane-rcon --help | --version\n"
    "\n"
    "Talks to a Quake-3-protocol game server (Call of Duty, United Offensive, Call of Duty 2)\n"
    "through its remote console, using the control Varnholt32.Varnholt as the bot does.\n"
    "\n"
    "  COMMAND...      the console command; its words are joined by single spaces. The\n"
    "                  server's reply is printed unchanged on standard output.\n"
    "  --status        ask for the player list; one line per player, the fields Slot, Score,\n"
    "                  Host, Ping, Rate, qPort, LastMsg and PlayerName separated by tabs.\n"
    "                  Failures are printed on standard error as their reply word. It ends\n"
    "                  once the time-out has passed.\n"
    "  --timeout MS    reply time-out in milliseconds; 100 to 5000, anything else means\n"
    "                  1500 (the default when the option is left out).\n"
    "  PASSWORD        the rcon password. A password on the command line is visible to\n"
    "                  every user of this machine (ps, /proc): write - instead, and the\n"
    "                  password is read from the environment variable QUORVANE_RCON_PASSWORD,\n"
    "                  or from FILE when --password-file FILE is given.\n"
    "  --password-file FILE  the password is the first line of FILE (PASSWORD is then -).\n"
    "  --register      record the control library (default: Varnholt32 in this program's\n"
    "                  folder) in the per-user control registry, so hosts elsewhere find it.\n"
    "  --unregister    remove that record again.\n"
    "  --              ends the options (for a PASSWORD or COMMAND that begins with --).\n"
    "\n"
    "Exit status: 0 a reply (or a player list), 1 usage error, 2 RCON_TIMEOUT or\n"
    "RCON_LIMITED (no reply; the server is most likely limiting rcon requests), 3 RCON_ERROR,\n"
    "4 RCON_BADPASS, 5 the control could not be created or registered, 6 RCON_NOPASS (the\n"
    "server has no rcon password set).\n";

// Command is the default when no mode option is given. In ParseArguments, Help and Version return
// as soon as they are seen, whatever follows them.
enum class Mode { Command, Status, Register, Unregister, Help, Version };

struct Options {
    Mode mode = Mode::Command;
    // Holds any whole number that was given. The 100 to 5000 range is applied later: RunStatus
    // clamps it for its own wait, and the value is passed unchanged to the control.
    std::optional<std::int32_t> timeout;
    std::optional<std::string> passwordFile;
    // The words after the options, in order: HOST, PORT, PASSWORD and then command words, or just
    // an optional LIBRARY for registration.
    std::vector<std::string> positional;
};

// The index of PASSWORD within positional. Both command and status modes guarantee at least three
// positional words before it is read.
constexpr std::size_t kPasswordArgument = 2;
const char kPasswordVariable[] = "QUORVANE_RCON_PASSWORD";

// Yields nullopt for empty text, for trailing characters ("12x"), and for values outside int32.
// strtoll still accepts leading whitespace and a sign, so " -5" parses as -5.
std::optional<std::int32_t> ParseInt32(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // strtoll reports overflow only through errno, so errno must be cleared before the call.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

void Usage(const std::string& problem) {
    std::fprintf(stderr, "quorvane-rcon: %s\nTry 'quorvane-rcon --help'.\n", problem.c_str());
}

// Options come first; the first word that is not an option (or "--") starts the positional
// arguments, so command words that begin with a dash reach the server unchanged.
std::optional<Options> ParseArguments(const std::vector<std::string>& args) {
    Options options;
    // Starts at 1 to skip the program name in args[0].
    std::size_t i = 1;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // Skips the "--" itself, so the next word is the first positional argument even if it
            // begins with a dash.
            ++i;
            break;
        }
        // A lone "-" counts as positional, not as an option. This lets "-" stand for PASSWORD.
        if (arg.size() < 2 || arg[0] != '-') {
            break;
        }
        if (arg == "--help" || arg == "-h") {
            options.mode = Mode::Help;
            return options;
        }
        if (arg == "--version") {
            options.mode = Mode::Version;
            return options;
        }
        if (arg == "--status") {
            // Mode options overwrite each other, so the last mode option given wins.
            options.mode = Mode::Status;
        } else if (arg == "--register") {
            options.mode = Mode::Register;
        } else if (arg == "--unregister") {
            options.mode = Mode::Unregister;
        } else if (arg == "--password-file") {
            // Consumes the following word as the FILE, even if that word begins with a dash.
            if (++i >= args.size()) {
                Usage("--password-file needs a FILE");
                return std::nullopt;
            }
            options.passwordFile = args[i];
        } else if (arg == "--timeout" || arg.rfind("--timeout=", 0) == 0) {
            std::string value;
            if (arg == "--timeout") {
                if (++i >= args.size()) {
                    Usage("--timeout needs a value in milliseconds");
                    return std::nullopt;
                }
                value = args[i];
            } else {
                value = arg.substr(std::strlen("--timeout="));
            }
            options.timeout = ParseInt32(value);
            if (!options.timeout) {
                Usage("--timeout needs a whole number of milliseconds, not '" + value + "'");
                return std::nullopt;
            }
        } else {
            Usage("unknown option '" + arg + "'");
            return std::nullopt;
        }
    }
    // i may equal args.size() when only options were given; positional is then empty.
    options.positional.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());

    const std::size_t count = options.positional.size();
    switch (options.mode) {
        case Mode::Command:
            // Command mode needs at least one command word after HOST PORT PASSWORD, so four words
            // in all.
            if (count < 4) {
                Usage("expected HOST PORT PASSWORD COMMAND...");
                return std::nullopt;
            }
            break;
        case Mode::Status:
            if (count != 3) {
                Usage("--status expects HOST PORT PASSWORD");
                return std::nullopt;
            }
            break;
        case Mode::Register:
        case Mode::Unregister:
            // Registration rejects --timeout, but it ignores --password-file.
            if (count > 1 || options.timeout) {
                Usage("--register and --unregister take at most a LIBRARY file");
                return std::nullopt;
            }
            // Returns early because registration has no PORT or PASSWORD to check below.
            return options;
        default:
            break;
    }
    // Only command and status modes reach this point, and both hold at least three positional
    // words, so index 1 exists. PORT is checked only as an int32, not against a port range.
    if (!ParseInt32(options.positional[1])) {
        Usage("PORT must be a whole number, not '" + options.positional[1] + "'");
        return std::nullopt;
    }
    // Only command and status modes reach this check. A file together with an explicit password is
    // refused rather than ignored.
    if (options.passwordFile && options.positional[kPasswordArgument] != "-") {
        Usage("with --password-file, write - for PASSWORD");
        return std::nullopt;
    }
    return options;
}

// A PASSWORD of "-" stands for the password kept out of the command line, where every user of the
// machine could read it: the first line of the password file, or the environment variable.
bool TakePassword(Options& options) {
    // A reference into options, so the resolved password replaces the "-" in place for RunCommand
    // and RunStatus.
    std::string& password = options.positional[kPasswordArgument];
    if (password != "-") {
        return true;
    }
    if (options.passwordFile) {
        // Opened in binary mode, so a CRLF file keeps its '\r'; the '\r' is removed below.
        std::FILE* file = std::fopen(options.passwordFile->c_str(), "rb");
        if (file == nullptr) {
            std::fprintf(stderr, "quorvane-rcon: cannot read the password file %s: %s\n",
                         options.passwordFile->c_str(), std::strerror(errno));
            return false;
        }
        password.clear();
        // Reads only up to the first newline or the end of the file. An empty file gives an empty
        // password and still succeeds.
        for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
            password += static_cast<char>(c);
        }
        std::fclose(file);
        if (!password.empty() && password.back() == '\r') {
            password.pop_back();
        }
        return true;
    }
    // The file takes precedence: the environment variable is consulted only when no
    // --password-file was given.
    const char* fromEnvironment = std::getenv(kPasswordVariable);
    if (fromEnvironment == nullptr) {
        Usage(std::string("PASSWORD is - but ") + kPasswordVariable +
              " is not set (nor --password-file given)");
        return false;
    }
    password = fromEnvironment;
    return true;
}

// Standard error carries the reply words of --status and our own messages only: Qt's debug and
// warning chatter (such as the offscreen platform's) would spoil it for scripts.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped; only critical and fatal messages are printed,
    // with the program's prefix.
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "quorvane-rcon: %s\n", qPrintable(message));
    }
}

int ExitFor(const std::string& word) {
    // Both TIMEOUT and LIMITED map to exit status 2, because neither comes with a reply from the
    // server. Any text that is not one of these words counts as a real reply and gives 0.
    if (word == ids::kRconTimeout || word == ids::kRconLimited) {
        return kExitTimeout;
    }
    if (word == ids::kRconNoPass) {
        return kExitNoPass;
    }
    if (word == ids::kRconError) {
        return kExitError;
    }
    if (word == ids::kRconBadPass) {
        return kExitBadPass;
    }
    return kExitReply;
}

void Write(std::FILE* stream, const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    // Flushes after every write so that stdout and stderr lines stay in order for a script reading
    // both.
    std::fflush(stream);
}

// What an admin does about the two words a reply never holds by itself.
void Explain(const std::string& word) {
    if (word == ids::kRconLimited) {
        std::fputs(
            "quorvane-rcon: no reply: the server is most likely limiting rcon requests (too many "
            "in a short time); wait a few seconds and try again\n",
            stderr);
    } else if (word == ids::kRconNoPass) {
        std::fputs(
            "quorvane-rcon: the game server has no rcon password set: set rcon_password in its "
            "config\n",
            stderr);
    }
}

// When --timeout was left out, the argument is passed as missing, so the control applies its own
// default.
Variant TimeoutArgument(const Options& options) {
    return options.timeout ? Variant(*options.timeout) : Variant::Missing();
}

int RunRegistration(const Options& options) {
    // With no LIBRARY given, the library is the platform's file name for Varnholt32 in the folder
    // of this executable.
    const QString library = options.positional.empty()
                                ? QDir(QCoreApplication::applicationDirPath())
                                      .filePath(platform::LibraryFileName("Varnholt32"))
                                : QString::fromLocal8Bit(options.positional[0].c_str());
    const bool registering = options.mode == Mode::Register;
    try {
        if (registering) {
            platform::RegisterServer(library);
        } else {
            platform::UnregisterServer(library);
        }
    } catch (const platform::ControlError& e) {
        std::fprintf(stderr, "quorvane-rcon: %s\n", e.what());
        return kExitControlModel;
    }
    // Printed only after registration or unregistration has succeeded. It shows the absolute
    // library path and the registry file path in native separators.
    std::printf("%s %s (registry %s)\n", registering ? "Registered" : "Unregistered",
                qPrintable(QDir::toNativeSeparators(QFileInfo(library).absoluteFilePath())),
                qPrintable(QDir::toNativeSeparators(platform::RegistryFilePath())));
    return kExitReply;
}

int RunCommand(platform::DispatchObject& control, const Options& options) {
    std::string command;
    // Command words start at positional[3] and are joined by single spaces; for example, "map" and
    // "mp_carentan" become "map mp_carentan".
    for (std::size_t i = 3; i < options.positional.size(); ++i) {
        command += (i > 3 ? " " : "") + options.positional[i];
    }
    const Variant result =
        control.Invoke(ids::kSendRcon, {options.positional[0], *ParseInt32(options.positional[1]),
                                        options.positional[2], command, TimeoutArgument(options)});
    const std::string text = result.ToText();
    // The reply is written byte for byte with no newline added. A failure word such as
    // RCON_BADPASS also goes to stdout, and ExitFor turns it into the exit status.
    Write(stdout, text);
    Explain(text);
    return ExitFor(text);
}

int RunStatus(QApplication& app, platform::DispatchObject& control, const Options& options) {
    std::optional<int> status;
    // Events arrive while app.exec() runs. The lambda captures status and app by reference, which
    // is why the sink is cleared before this function returns.
    control.SetEventSink([&](platform::DispId event, std::vector<Variant>& args) {
        // Each player item is written as one line, using the first argument's text.
        if (event == ids::kEventPlayerItem && !args.empty()) {
            Write(stdout, args[0].ToText() + "\n");
        } else if (event == ids::kEventError && !args.empty()) {
            const std::string word = args[0].ToText();
            Write(stderr, word + "\n");
            Explain(word);
            // Only the first error decides the exit status and ends the event loop; later errors
            // are still printed.
            if (!status) {
                // An error event carrying a word that ExitFor does not know would otherwise give
                // 0, so it is forced to exit status 3 instead.
                status = ExitFor(word) == kExitReply ? kExitError : ExitFor(word);
                app.quit();
            }
        }
    });
    control.Invoke(ids::kGetStatus, {options.positional[0], *ParseInt32(options.positional[1]),
                                     options.positional[2], TimeoutArgument(options)});
    // A status already set means an error arrived during Invoke itself, so there is no need to
    // wait.
    if (!status) {
        // No event marks the end of a player list. A silent server is reported by the control
        // when the time-out runs out; a server that answered has printed its players by the time
        // the time-out has passed, a little later.
        const std::int32_t requested = options.timeout.value_or(1500);
        // This mirrors the range the help text gives the control: 50 or 9000 both become 1500,
        // while 800 stays 800.
        const int chosen = (requested < 100 || requested > 5000) ? 1500 : requested;
        // The extra 250 ms lets a late error from the control arrive before this timer declares
        // success. For example, a 1500 ms time-out quits after 1750 ms.
        QTimer::singleShot(chosen + 250, &app, [&] {
            if (!status) {
                status = kExitReply;
            }
            app.quit();
        });
        app.exec();
    }
    // Clears the sink so that no later event can call a lambda whose captured locals are about to
    // go away.
    control.SetEventSink({});
    return *status;
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments are taken before Qt sees them, so that command words such as "-style" are
    // not read as Qt options.
    const std::vector<std::string> args(argv, argv + argc);
    // Parsing runs before QApplication exists, so Usage messages go straight to stderr.
    std::optional<Options> options = ParseArguments(args);
    if (!options) {
        return kExitUsage;
    }
    // The password is resolved before the help and version checks. Those modes are skipped here
    // because they carry no password.
    if ((options->mode == Mode::Command || options->mode == Mode::Status) &&
        !TakePassword(*options)) {
        return kExitUsage;
    }
    if (options->mode == Mode::Help) {
        std::fputs(kHelp, stdout);
        return kExitReply;
    }
    if (options->mode == Mode::Version) {
        std::printf("quorvane-rcon %s\n", quorvane::kVersionText);
        return kExitReply;
    }
#if defined(_WIN32)
    // Stops the C runtime on Windows from turning "\n" into "\r\n" on stdout.
    _setmode(_fileno(stdout), _O_BINARY);  // replies are printed byte for byte
#endif
    // The control is a window; without a display it lives on Qt's offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
#if !defined(_WIN32) && !defined(__APPLE__)
        // Only set when the user chose no platform and no display is present, and only outside
        // Windows and macOS.
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    }
    qInstallMessageHandler(QuietMessages);
    // Qt is given only the program name, so none of the user's words can be taken as Qt options.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    if (options->mode == Mode::Register || options->mode == Mode::Unregister) {
        // Registration needs the QApplication for applicationDirPath, but it creates no control.
        return RunRegistration(*options);
    }

    QWidget hostWindow;  // the hidden window the control is placed on, as the bot's frmCoD
    std::unique_ptr<platform::DispatchObject> control;
    try {
        // CreateControl places the control on hostWindow, so hostWindow must outlive the control.
        control = platform::CreateControl(std::string(ids::kProgId), &hostWindow);
    } catch (const platform::ControlError& e) {
        std::fprintf(stderr, "quorvane-rcon: %s\n", e.what());
        return kExitControlModel;
    }
    const int status = options->mode == Mode::Status ? RunStatus(app, *control, *options)
                                                     : RunCommand(*control, *options);
    // The control is released explicitly while hostWindow and app still exist.
    control.reset();
    return status;
}
