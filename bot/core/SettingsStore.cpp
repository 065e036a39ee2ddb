/*
 * Keeps a SettingsFile together with the path it is read from and written to. Lookups go through
 * Find, so letter case is ignored and the first match wins. Each SetSetting writes the whole text
 * back to the file at once.
 */
#include "bot/core/SettingsStore.h"

#include <filesystem>
#include <system_error>

#include "bot/core/SettingKeys.h"
#include "bot/core/TextFiles.h"

namespace quorvane {

void SettingsStore::ReadSettingsFile() {
    ReadSettingsText(ReadFileBytes(path_));
}

void SettingsStore::ReadSettingsText(std::string_view text) {
    // Parse builds the new file before the assignment, so a parse error leaves file_ as it was.
    file_ = SettingsFile::Parse(text);
}

std::string SettingsStore::SettingsText() const {
    return file_.Text();
}

void SettingsStore::WriteSettingsFile() const {
    WriteFileAtomically(path_, SettingsText(), /*ownerOnly=*/true);
}

bool SettingsStore::MakeFileOwnerOnly() const {
#ifdef _WIN32
    return false;
#else
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::perms mode = fs::status(path_, error).permissions();
    constexpr fs::perms kShared = fs::perms::group_all | fs::perms::others_all;
    // Returns false when the mode cannot be read or no group or other bit is set. Otherwise all
    // those bits are removed; for example, 0644 becomes 0600 and the call returns true.
    if (error || (mode & kShared) == fs::perms::none) {
        return false;
    }
    fs::permissions(path_, kShared, fs::perm_options::remove, error);
    return !error;
#endif
}

std::string SettingsStore::GetSetting(const std::string& key,
                                      const std::string& defaultValue) const {
    const std::size_t index = file_.Find(key);
    return index < entries().size() ? entries()[index].value : defaultValue;
}

void SettingsStore::SetSetting(const std::string& key, const std::string& value) {
    // An empty key returns before the write, so the file is not touched.
    if (key.empty()) {
        return;
    }
    file_.Set(key, value);
    WriteSettingsFile();
}

std::string SettingsStore::Get(const SettingKey& key) const {
    return GetSetting(key.name, key.defaultValue);
}

void SettingsStore::Set(const SettingKey& key, const std::string& value) {
    SetSetting(key.name, value);
}

}  // namespace quorvane
