/*
 * Links a settings folder under /etc/quorvane/ to a system user of its own, named after the
 * folder. InstanceOfFolder takes the instance name from the path, and ShareWithService uses it.
 * Run as root on Unix, ShareWithService makes quorvane-<instance> with useradd when missing, and
 * gives that user's group read access to the folder and settings.txt. It then prints advice on the
 * log and the systemctl command. Each step reports on the given stream, and the first failure
 * returns false.
 */
#include "bot/headless/ServiceAccount.h"

#include <QProcess>
#include <QStringList>

#include <ostream>

#include "bot/log/RemoteLogAddress.h"

#if defined(__unix__)
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorvane {

// rfind with position 0 is a starts-with test. Example: "/etc/quorvane/myserver//" gives
// "myserver"; "/etc/quorvane/" gives an empty name and is refused.
std::string InstanceOfFolder(const std::string& settingsFolder) {
    const std::string prefix = "/etc/quorvane/";
    if (settingsFolder.rfind(prefix, 0) != 0) {
        return {};
    }
    std::string instance = settingsFolder.substr(prefix.size());
    while (!instance.empty() && instance.back() == '/') {
        instance.pop_back();
    }
    // A user name holds at most 32 characters, "quorvane-" takes 9.
    if (instance.empty() || instance.size() > 23) {
        return {};
    }
    // Only letters, digits, '-' and '_' pass, so a deeper path like "/etc/quorvane/a/b" is refused
    // by its '/', and the name that reaches useradd holds nothing else.
    for (const char c : instance) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed) {
            return {};
        }
    }
    return instance;
}

bool ShareWithService(const std::string& settingsFolder, const std::string& logfile,
                      std::ostream& out) {
#if defined(__unix__)
    const std::string instance = InstanceOfFolder(settingsFolder);
    // Other folders, or not running as root, count as success with nothing done, so the setup
    // still ends with status 0.
    if (instance.empty() || ::geteuid() != 0) {
        return true;
    }
    const std::string user = "quorvane-" + instance;
    // A null from getpwnam is taken as "no such user". QProcess::execute waits for useradd and
    // returns its exit code, or a negative value when it could not start or crashed. The options
    // make a system user with a group of the same name, no home and no login shell.
    if (::getpwnam(user.c_str()) == nullptr) {
        const int status = QProcess::execute(
            QStringLiteral("useradd"),
            {QStringLiteral("--system"), QStringLiteral("--user-group"),
             QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"),
             QStringLiteral("/nonexistent"), QStringLiteral("--shell"),
             QStringLiteral("/usr/sbin/nologin"), QStringLiteral("--comment"),
             QString::fromStdString("Quorvane bot for " + instance), QString::fromStdString(user)});
        if (status != 0) {
            out << "Could not make the user " << user << " (useradd ended with " << status << ")\n";
            return false;
        }
        out << "Made the user " << user << " for the service quorvane@" << instance << "\n";
    }
    // A user that already existed without a group of its own name stops here.
    const group* userGroup = ::getgrnam(user.c_str());
    if (userGroup == nullptr) {
        out << "The user " << user << " has no group of its own\n";
        return false;
    }
    std::string folder = settingsFolder;
    // Trailing slashes are cut, keeping at least one character, so the joined path has a single
    // slash.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    const std::string settings = folder + "/settings.txt";
    // Owner root (uid 0) and the instance's group: 0750 lets the group enter the folder and 0640
    // lets it read settings.txt, with nothing for others. The first failing call ends the chain,
    // and earlier changes stay as made.
    if (::chown(folder.c_str(), 0, userGroup->gr_gid) != 0 || ::chmod(folder.c_str(), 0750) != 0 ||
        ::chown(settings.c_str(), 0, userGroup->gr_gid) != 0 ||
        ::chmod(settings.c_str(), 0640) != 0) {
        out << "Could not let " << user << " read " << settings << "\n";
        return false;
    }
    out << settings << " is root's, readable by the group " << user << " only\n";
    // Only a local log is looked at, and nothing on it is changed. The advice is printed only when
    // stat succeeds and others may not read the log. The group is named by number when getgrgid
    // does not find it.
    if (!IsRemoteLog(logfile)) {
        // The log's group decides: the admin adds the service's user to it.
        struct stat info {};
        if (::stat(logfile.c_str(), &info) == 0 && (info.st_mode & S_IROTH) == 0) {
            const group* logGroup = ::getgrgid(info.st_gid);
            const std::string name =
                logGroup != nullptr ? logGroup->gr_name : std::to_string(info.st_gid);
            out << "The service reads the log as " << user << ": if it may not, run\n"
                << "  usermod -aG " << name << " " << user << "\n"
                << "and make the log readable by that group (chmod g+r).\n";
        }
    }
    // Printed only when every step above succeeded.
    out << "Start the bot with: systemctl enable --now quorvane@" << instance << "\n";
    return true;
#else
    (void)settingsFolder;
    (void)logfile;
    (void)out;
    return true;
#endif
}

}  // namespace quorvane
