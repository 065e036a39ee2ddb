#include "bot/core/SettingsStore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "bot/core/ListInput.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/TextFiles.h"

namespace quorvane {
namespace {

bool KeysMatch(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

void SettingsStore::ReadSettingsFile() {
    ReadSettingsText(ReadWholeFile(path_));
}

void SettingsStore::ReadSettingsText(std::string_view text) {
    auto pairs = ReadFieldPairs(text, "settings.txt");
    std::vector<SettingEntry> table;
    table.reserve(pairs.size());
    for (auto& [key, value] : pairs) {
        table.push_back({std::move(key), std::move(value)});
    }
    entries_ = std::move(table);
}

std::string SettingsStore::SettingsText() const {
    std::string text;
    for (const SettingEntry& entry : entries_) {
        if (!entry.key.empty()) {
            text += '"' + entry.key + "\",\"" + entry.value + "\"\r\n";
        }
    }
    return text;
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
    if (error || (mode & kShared) == fs::perms::none) {
        return false;
    }
    fs::permissions(path_, kShared, fs::perm_options::remove, error);
    return !error;
#endif
}

std::size_t SettingsStore::Find(const std::string& key) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&key](const SettingEntry& e) { return KeysMatch(e.key, key); });
    return static_cast<std::size_t>(it - entries_.begin());
}

std::string SettingsStore::GetSetting(const std::string& key,
                                      const std::string& defaultValue) const {
    const std::size_t index = Find(key);
    return index < entries_.size() ? entries_[index].value : defaultValue;
}

void SettingsStore::SetSetting(const std::string& key, const std::string& value) {
    if (key.empty()) {
        return;
    }
    const std::size_t index = Find(key);
    if (index < entries_.size()) {
        entries_[index].value = value;
    } else {
        entries_.push_back({key, value});
    }
    WriteSettingsFile();
}

std::string SettingsStore::Get(const SettingKey& key) const {
    return GetSetting(key.name, key.defaultValue);
}

void SettingsStore::Set(const SettingKey& key, const std::string& value) {
    SetSetting(key.name, value);
}

}  // namespace quorvane
