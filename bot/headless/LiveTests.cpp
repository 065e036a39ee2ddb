/*
 * Tests a setting against the real world and gives the reason in an admin's words, or an empty
 * string when the value passes. LogProblem checks a local log with stat and a real open, and hands
 * a remote log to a LogTailer built from scratch settings. AddressProblem takes a literal IP as it
 * is and resolves any other name. PortProblem checks the range of the ToPortNumber result.
 * AskServer makes one rcon request for sv_hostname through a windowless control and sorts the
 * reply into an RconAnswer; the functions share no state.
 */
#include "bot/headless/LiveTests.h"

#include <QHostAddress>
#include <QHostInfo>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "bot/core/BotError.h"
#include "bot/core/Conversions.h"
#include "bot/core/CoreSwitches.h"
#include "bot/core/LoadedSettings.h"
#include "bot/log/LogTailer.h"
#include "bot/log/RemoteLog.h"
#include "bot/log/RemoteLogAddress.h"
#include "bot/rcon/MessageVariables.h"
#include "platform/Dispatch.h"
#include "rconctl/RconControlObject.h"
#include "rconctl/VarnholtIds.h"

#if defined(__unix__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorvane {
namespace {

// The value of `"name" is:"value^7" default:...` as a server answers a variable's name.
std::string VariableValue(const std::string& reply) {
    // Takes the text after `is:"` up to the next quote, or to the end when no quote closes it.
    // Example: `"sv_hostname" is:"My^1Server^7" default:...` gives `My^1Server^7`, loses its
    // trailing ^7 and then goes through StripColourCodes.
    const std::string marker = "is:\"";
    const std::size_t start = reply.find(marker);
    // No marker gives an empty value, which the callers show as no host name.
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = reply.find('"', start + marker.size());
    std::string value =
        reply.substr(start + marker.size(),
                     end == std::string::npos ? std::string::npos : end - start - marker.size());
    if (value.size() >= 2 && value.compare(value.size() - 2, 2, "^7") == 0) {
        value.resize(value.size() - 2);
    }
    return StripColourCodes(value);
}

}  // namespace

std::string LogProblem(const std::string& logfile, const std::string& settingsFolder) {
    if (logfile.empty()) {
        return "no log file given";
    }
    if (IsRemoteLog(logfile)) {
        LoadedSettings loaded;
        loaded.cod_logfile = logfile;
        CoreSwitches switches;
        std::string said;
        LogTailer tailer([&said](const std::string& msg) { said = msg; }, switches, loaded);
        tailer.SetFolders(settingsFolder, settingsFolder);
        if (tailer.CheckLog() == LogPresence::Missing) {
            return ShownLogPath(logfile) + ": the host does not have it" +
                   (said.empty() ? std::string() : " (" + said + ")");
        }
        return {};
    }
#if defined(__unix__)
    struct stat info {};
    if (::stat(logfile.c_str(), &info) != 0) {
        // errno is copied at once because the string building and strerror calls that follow may
        // change it.
        const int error = errno;
        return "cannot read " + logfile + ": " + std::strerror(error) + " (" +
               NumberAndDescription(
                   BotError::FromFileError(std::error_code(error, std::generic_category()))) +
               ")";
    }
    // stat succeeds on a folder, so a folder is refused here instead of passing as a log.
    if (S_ISDIR(info.st_mode)) {
        return logfile + " is a folder, not the server's log file";
    }
    // stat does not test this user's read permission; the open does. O_NONBLOCK keeps the open of
    // a FIFO from waiting for a writer. The descriptor is closed at once and nothing is read.
    const int fd = ::open(logfile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        return "cannot read " + logfile + ": " + std::strerror(error) + " (" +
               NumberAndDescription(
                   BotError::FromFileError(std::error_code(error, std::generic_category()))) +
               ")";
    }
    ::close(fd);
    return {};
#else
    // Elsewhere only whether an ifstream opens is known, so the reason carries no system text.
    std::ifstream file(logfile, std::ios::binary);
    return file ? std::string() : "cannot read " + logfile;
#endif
}

std::string AddressProblem(const std::string& address) {
    // The name is trimmed before it is tested, but the message keeps the address as it was given.
    const QString name = QString::fromStdString(address).trimmed();
    if (name.isEmpty()) {
        return "no server address given";
    }
    // isNull is true for anything that is not a literal IPv4 or IPv6 address; only such names go
    // to the blocking QHostInfo::fromName lookup. A literal address passes without any network
    // traffic.
    if (QHostAddress(name).isNull()) {
        const QHostInfo info = QHostInfo::fromName(name);
        // A lookup that reports no error but finds no addresses is refused too.
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            return "cannot find the address " + address + ": " + info.errorString().toStdString();
        }
    }
    return {};
}

std::string PortProblem(const std::string& port) {
    try {
        // A BotError from ToPortNumber falls through to the same message as a number out of range,
        // such as "0" or "70000"; other exceptions are not caught.
        const std::int32_t number = ToPortNumber(port);
        if (number >= 1 && number <= 65535) {
            return {};
        }
    } catch (const BotError&) {
    }
    return "\"" + port + "\" is not a whole number from 1 to 65535";
}

RconAnswer AskServer(const std::string& address, int port, const std::string& password) {
    RconAnswer answer;
    const std::string where = address + ":" + std::to_string(port);
    // An empty password is refused without contacting the server and is marked badPassword, so the
    // setup wizard asks for the password again instead of going back to the address.
    if (password.empty()) {
        answer.problem = "no rcon password given";
        answer.badPassword = true;
        return answer;
    }
    // Each call makes its own control, and unique_ptr destroys it on return.
    std::unique_ptr<platform::DispatchObject> control = varnholt::CreateWindowlessControl();
    // The arguments are the address, port, password, the command sv_hostname and 1500, which
    // matches the 1.5 s named in the timeout message.
    const std::string reply =
        control
            ->Invoke(varnholt::ids::kSendRcon,
                     {platform::Variant(address), platform::Variant(std::int32_t{port}),
                      platform::Variant(password), platform::Variant(std::string("sv_hostname")),
                      platform::Variant(std::int32_t{1500})})
            .Text();
    // The exact replies of the control are tested first; only a genuine server reply reaches the
    // substring test below.
    if (reply == varnholt::ids::kRconBadPass) {
        answer.problem = "the server at " + where + " rejected the rcon password";
        answer.badPassword = true;
    } else if (reply == varnholt::ids::kRconTimeout) {
        answer.problem = "no answer from " + where +
                         " within 1.5 s: is the game server running, and are its address and "
                         "port right?";
    } else if (reply == varnholt::ids::kRconError) {
        answer.problem = "no game server at " + where +
                         " (the system refused the datagram): is it running, and are its address "
                         "and port right?";
    } else if (reply.find("No rconpassword set") != std::string::npos) {
        // badPassword stays false here, so the wizard goes back to the address and port instead of
        // asking for another password.
        answer.problem = "the server at " + where + " has no rcon password set (rcon_password)";
    } else {
        // Any other reply counts as an answer, even one without `is:"`; hostName is then empty.
        answer.answered = true;
        answer.hostName = VariableValue(reply);
    }
    return answer;
}

}  // namespace quorvane
