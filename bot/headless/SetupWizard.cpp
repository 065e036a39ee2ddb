/*
 * Runs --setup at a terminal. Wizard wraps the two streams to ask a question with a default and,
 * for the password, no echo. RunSetupWizard asks for the log until it can be read, then loops over
 * the address, the port and the password until the server answers. Only then are the four values
 * set and saved once, and ShareWithService runs. End of input at any prompt returns 1 with nothing
 * written.
 */
#include "bot/headless/SetupWizard.h"

#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>

#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsDocument.h"
#include "bot/core/TextFiles.h"
#include "bot/headless/LiveTests.h"
#include "bot/headless/ServiceAccount.h"
#include "bot/headless/TerminalEcho.h"

namespace quorvane {
namespace {

class Wizard {
  public:
    // Only references are kept; the streams must outlive the Wizard.
    Wizard(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

    // The answer, the current value for an empty one; nothing when input has ended.
    std::optional<std::string> Ask(const std::string& question, const std::string& current,
                                   bool secret = false) {
        std::string line;
        {
            // Off before the question shows: a password typed or pasted at once is never echoed.
            const TerminalEcho echo(!secret);
            out_ << question;
            if (!current.empty()) {
                // A secret's current value is never printed, only a placeholder.
                out_ << " [" << (secret ? std::string("keep the current one") : current) << "]";
            }
            out_ << ": " << std::flush;
            // At end of input a newline is printed so the next output starts on a fresh line.
            if (!std::getline(in_, line)) {
                out_ << "\n";
                return std::nullopt;
            }
        }
        if (secret) {
            // With echo off, the admin's Enter was not echoed, so the newline is written here.
            out_ << "\n";
        }
        // Drops the '\r' of a CRLF line, as from a file piped in.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Enter with no current value gives an empty string, which the tests then refuse, e.g. "no
        // log file given".
        return line.empty() ? current : line;
    }

    void Refuse(const std::string& reason) { out_ << "  Refused: " << reason << "\n"; }
    void Accept(const std::string& what) { out_ << "  Accepted: " << what << "\n"; }

  private:
    std::istream& in_;
    std::ostream& out_;
};

}  // namespace

int RunSetupWizard(const std::string& settingsFolder, std::istream& in, std::ostream& out) {
    const std::string folder = FixTrailingSlash(settingsFolder);
    std::error_code made;
    // Makes the folder and any parents; an existing folder is not an error.
    std::filesystem::create_directories(settingsFolder, made);
    SettingsDocument document(folder);
    // Loaded so that the stored values are offered as defaults and Save keeps the file's other
    // lines.
    document.Load();
    out << "Quorvane setup: " << document.SettingsPath() << "\n"
        << "Each value is tested as it is given; press Enter to keep the one in brackets.\n";
    Wizard wizard(in, out);
    const auto ended = [&out] {
        out << "Input ended: nothing was written\n";
        return 1;
    };

    std::string logfile;
    for (;;) {
        const auto answer = wizard.Ask(
            "Game server log (path of games_mp.log, or an ftp://, ftps://, sftp://, http:// or "
            "https:// address)",
            document.Value(key::cod_logfile));
        if (!answer) {
            return ended();
        }
        const std::string reason = LogProblem(*answer, folder);
        if (reason.empty()) {
            logfile = *answer;
            wizard.Accept("the log can be read");
            break;
        }
        wizard.Refuse(reason);
    }

    std::string address;
    std::string port;
    // Starts as the stored password, so Enter at the secret prompt tries that one.
    std::string password = document.Value(key::cod_rconpassword);
    for (;;) {
        const std::string currentAddress = document.Value(key::cod_serverip);
        const auto addressAnswer = wizard.Ask(
            "Game server address", currentAddress.empty() ? "127.0.0.1" : currentAddress);
        if (!addressAnswer) {
            return ended();
        }
        if (const std::string reason = AddressProblem(*addressAnswer); !reason.empty()) {
            wizard.Refuse(reason);
            continue;
        }
        address = *addressAnswer;
        const std::string currentPort = document.Value(key::cod_serverport);
        // A stored port of "0" is offered as 28960.
        const auto portAnswer =
            wizard.Ask("Game server port", currentPort == "0" ? "28960" : currentPort);
        if (!portAnswer) {
            return ended();
        }
        if (const std::string reason = PortProblem(*portAnswer); !reason.empty()) {
            wizard.Refuse(reason);
            // A refused port also restarts the outer loop, so the address is asked again first.
            continue;
        }
        port = *portAnswer;
        // The password is asked until the server takes it; silence sends the admin back to the
        // address and port.
        bool answered = false;
        for (;;) {
            const auto passwordAnswer = wizard.Ask("Rcon password", password, /*secret=*/true);
            if (!passwordAnswer) {
                return ended();
            }
            // The port text was accepted by PortProblem before std::stoi reads it.
            const RconAnswer reply = AskServer(address, std::stoi(port), *passwordAnswer);
            if (reply.answered) {
                password = *passwordAnswer;
                wizard.Accept("the server answered" +
                              (reply.hostName.empty() ? std::string() : " as " + reply.hostName));
                answered = true;
                break;
            }
            wizard.Refuse(reply.problem);
            // Only a refused or empty password asks again; any other failure leaves this loop and
            // the address is asked again.
            if (!reply.badPassword) {
                break;
            }
        }
        if (answered) {
            break;
        }
    }

    // Nothing reaches the document before all four values have passed their tests.
    document.SetValue(key::cod_logfile, logfile);
    document.SetValue(key::cod_serverip, address);
    document.SetValue(key::cod_serverport, port);
    document.SetValue(key::cod_rconpassword, password);
    const SettingsDocument::SaveResult saved = document.Save();
    if (!saved.ok()) {
        // Save's problems are printed with the folder in front, as --check prints them.
        for (const SettingsProblem& problem : saved.problems) {
            out << folder << problem.Text() << "\n";
        }
        out << "Nothing was written: mend the settings named above first\n";
        return 1;
    }
    out << "Wrote " << document.SettingsPath() << "\n";
    // The settings are already written when sharing fails, yet the status is then 1.
    return ShareWithService(folder, logfile, out) ? 0 : 1;
}

}  // namespace quorvane
