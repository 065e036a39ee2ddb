#pragma once
// The settings table: the in-memory copy of settings.txt, one key/value text pair per line, read by
// key with a default and changed by key, every change rewriting the file. The file is kept as
// lines (SettingsFile), so a rewrite changes only the lines of the pairs set and keeps comments.

#include <string>
#include <string_view>
#include <vector>

#include "bot/core/SettingsFile.h"

namespace quorvane {

struct SettingKey;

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
    // fields (SettingsFile): lines that are empty or hold only blanks, comment lines (#) and
    // key=value lines are skipped. A text that ends early is the input-past-end error, its hint
    // "settings.txt line N" naming the line where the missing field belongs; the table then stays
    // as it was.
    void ReadSettingsText(std::string_view text);

    // Rewrites the file from the table (SettingsText). The file is replaced atomically and kept
    // private to its owner: it holds the rcon password.
    void WriteSettingsFile() const;

    // Takes every right of group and others off the file, which holds the rcon password. True
    // when it changed the file's mode; false when the mode was private already, on a system
    // without such permissions, and when the mode cannot be read or changed.
    bool MakeFileOwnerOnly() const;

    // The file's text for the table: the lines as read, those of pairs set since written as
    // "key","value", new pairs after them ended by CR LF (or the file's own line end).
    std::string SettingsText() const;

    // The value of the first entry whose key matches ignoring letter case, else the default.
    std::string GetSetting(const std::string& key, const std::string& defaultValue) const;

    // Updates the first matching entry or appends a new one, then rewrites the file. An empty key
    // changes nothing.
    void SetSetting(const std::string& key, const std::string& value);

    // The same by a key of the key table, with its written default.
    std::string Get(const SettingKey& key) const;
    void Set(const SettingKey& key, const std::string& value);

    const std::vector<SettingEntry>& entries() const { return file_.entries(); }
    // The file as read and changed since.
    const SettingsFile& file() const { return file_; }

  private:
    std::string path_;
    SettingsFile file_;
};

}  // namespace quorvane
