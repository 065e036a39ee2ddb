#pragma once
// Lets a test meet file permissions the way the bot meets them when an admin runs it. The tests run
// as root on the build machine, and root reads and writes past every permission, so for the part
// of a test that must be refused the process takes the identity of the unprivileged user "nobody":
// effective user, effective group and no supplementary groups, all given back when the guard ends
// (root keeps its saved identity). Run by anyone else, the test is refused where the bot would be,
// and the guard changes nothing. Windows has no owner/group/other permission bits a test could
// set, so there the guard reports that permissions cannot be shown.

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace quorvane::test {

class AsOrdinaryUser {
  public:
    AsOrdinaryUser() {
#ifndef _WIN32
        if (geteuid() != 0) {
            permissionsApply_ = true;
            return;
        }
        const passwd* nobody = getpwnam("nobody");
        const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
        const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
        savedGroup_ = getegid();
        groups_.resize(static_cast<std::size_t>(getgroups(0, nullptr)));
        if (getgroups(static_cast<int>(groups_.size()), groups_.data()) < 0) {
            return;
        }
        changed_ = true;
        if (setgroups(0, nullptr) != 0 || setegid(gid) != 0 || seteuid(uid) != 0) {
            GiveBack();
            return;
        }
        permissionsApply_ = true;
#endif
    }
    ~AsOrdinaryUser() {
        GiveBack();
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // False where the test cannot be refused by a permission: it should skip.
    bool permissionsApply() const {
        return permissionsApply_;
    }

    // Hands a file or folder to the user the guard takes, so that user may change its permissions
    // as the bot changes those of its own files. Call it before taking the identity; when the test
    // does not run as root, the path is the test user's already, and on Windows there is no owner
    // to change (the guard skips the test there).
    static bool GiveTo(const std::string& path) {
#ifndef _WIN32
        if (geteuid() != 0) {
            return true;
        }
        const passwd* nobody = getpwnam("nobody");
        return chown(path.c_str(), nobody != nullptr ? nobody->pw_uid : 65534,
                     nobody != nullptr ? nobody->pw_gid : 65534) == 0;
#else
        (void)path;
        return true;
#endif
    }

  private:
    void GiveBack() {
#ifndef _WIN32
        if (!changed_) {
            return;
        }
        // The user first: only root may set the group and the supplementary groups again.
        if (seteuid(0) == 0) {
            (void)setgroups(groups_.size(), groups_.data());
            (void)setegid(savedGroup_);
        }
        changed_ = false;
#endif
    }

#ifndef _WIN32
    gid_t savedGroup_ = 0;
    std::vector<gid_t> groups_;
    bool changed_ = false;
#endif
    bool permissionsApply_ = false;
};

// Gives a folder back its owner's full rights when the test ends, however it ends, so the
// temporary folder can be removed after a test that made it read-only.
class RestoreFolderRights {
  public:
    explicit RestoreFolderRights(std::string folder) : folder_(std::move(folder)) {}
    ~RestoreFolderRights() {
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    RestoreFolderRights(const RestoreFolderRights&) = delete;
    RestoreFolderRights& operator=(const RestoreFolderRights&) = delete;

  private:
    std::string folder_;
};

}  // namespace quorvane::test
