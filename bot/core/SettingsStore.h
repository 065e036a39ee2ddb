#pragma once
// The settings table: the in-memory copy of settings.txt, one key/value text pair per line, read by
// key with a default and changed by key, every change rewriting the whole file.

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct SettingKey;

struct SettingEntry {
    std::string key;
    std::string value;
};

class SettingsStore {
  public:
    // The file the table is read from and written to; computed by the core at every start.
    void SetPath(std::string path) { path_ = std::move(path); }
    const std::string& path() const { return path_; }

    // Replaces the table by the file's pairs (ReadSettingsText of the file's bytes). Errors
    // (missing file, refused file, input past end) go to the caller; the table then stays as it
    // was.
    void ReadSettingsFile();

    // Replaces the table by the pairs of settings.txt's text, a "key","value" pair a line read by
    // fields (ReadFieldPairs): lines that are empty or hold only blanks are skipped. A text that
    // ends early is the input-past-end error, its hint "settings.txt line N" naming the line where
    // the missing field belongs; the table then stays as it was.
    void ReadSettingsText(std::string_view text);

    // Rewrites the file from the table (SettingsText). The file is replaced atomically and kept
    // private to its owner: it holds the rcon password.
    void WriteSettingsFile() const;

    // Takes every right of group and others off the file, which holds the rcon password. True
    // when it changed the file's mode; false when the mode was private already, on a system
    // without such permissions, and when the mode cannot be read or changed.
    bool MakeFileOwnerOnly() const;

    // The file's text for the table: a "key","value" pair a line, ended by CR LF, in the table's
    // order, entries with an empty key left out.
    std::string SettingsText() const;

    // The value of the first entry whose key matches ignoring letter case, else the default.
    std::string GetSetting(const std::string& key, const std::string& defaultValue) const;

    // Updates the first matching entry or appends a new one, then rewrites the file. An empty key
    // changes nothing.
    void SetSetting(const std::string& key, const std::string& value);

    // The same by a key of the key table, with its written default.
    std::string Get(const SettingKey& key) const;
    void Set(const SettingKey& key, const std::string& value);

    const std::vector<SettingEntry>& entries() const { return entries_; }

  private:
    // Index of the first entry whose key matches ignoring letter case, or the table's size.
    std::size_t Find(const std::string& key) const;

    std::string path_;
    std::vector<SettingEntry> entries_;
};

}  // namespace quorvane
