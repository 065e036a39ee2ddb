#pragma once
// The settings folder as one document for every front (the window, the command line, the web
// page): settings.txt and the list files read straight from disk, each key of the key table with
// its value, a check per key, dirty tracking per key and per list, and a save that writes only the
// files holding a change, each atomically, and never over a file changed on disk since it was read.
// It knows nothing of a running bot: a front shows and edits the document, and the core reads the
// files it saved at its next start.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bot/core/SettingsFile.h"

namespace quorvane {

struct SettingKey;

// The list files beside settings.txt, at the paths their keys name.
enum class SettingsList { kBroadcasts, kBadWords, kAllowedWords, kCommands };
inline constexpr SettingsList kSettingsLists[] = {
    SettingsList::kBroadcasts, SettingsList::kBadWords, SettingsList::kAllowedWords,
    SettingsList::kCommands};
// The key that names the list's file.
const SettingKey& ListFileKey(SettingsList list);

// Something to tell the admin about the settings: a warning found when loading, a value that
// fails its check, a file that could not be read, written, or changed on disk.
struct SettingsProblem {
    // The key concerned, or nullptr.
    const SettingKey* key = nullptr;
    // The file's name ("settings.txt", "customcmd.txt") and line (from 1; 0 for none).
    std::string file;
    std::size_t line = 0;
    std::string message;

    // "settings.txt line 3: MESSAGE", "settings.txt: MESSAGE" or the message alone.
    std::string Text() const;
};

// What an admin should know of a settings.txt as read: its key=value lines and its unknown keys
// (with the nearest known one), in line order.
std::vector<SettingsProblem> SettingsFileWarnings(const SettingsFile& file);

// One custom command of customcmd.txt.
using CommandPair = std::pair<std::string, std::string>;

class SettingsDocument {
  public:
    // folder holds settings.txt and, by default, the list files.
    explicit SettingsDocument(std::string folder);

    const std::string& folder() const { return folder_; }
    std::string SettingsPath() const;

    // Reads settings.txt and the list files again, forgetting every change. A missing file is an
    // empty one (every key at its default, an empty list); a file that cannot be read is a load
    // warning, and its keys or list are kept out of every save until a load reads it. Unknown keys
    // (with the nearest known one), key=value lines and values that fail their checks are load
    // warnings too.
    void Load();
    const std::vector<SettingsProblem>& LoadWarnings() const { return loadWarnings_; }
    // False when there was no settings.txt to read.
    bool SettingsFileExists() const { return settingsExisted_; }

    // The key's value: its text in settings.txt, else its default (for a list file's key, the
    // default file in the folder).
    std::string Value(const SettingKey& key) const;
    // A value equal to the current one changes nothing; a key is dirty while its value differs
    // from the one read, so setting it back clears it.
    void SetValue(const SettingKey& key, const std::string& value);
    bool IsDirty(const SettingKey& key) const;

    // A list file's path (from its key's value at the load) and its bytes as read or set.
    std::string ListPath(SettingsList list) const;
    std::string ListFileName(SettingsList list) const;
    const std::string& ListBytes(SettingsList list) const;
    void SetListBytes(SettingsList list, std::string bytes);
    bool IsDirty(SettingsList list) const;
    // False when the list's file exists and could not be read (or, for the commands, could not
    // be read as pairs): it is then never written.
    bool ListReadable(SettingsList list) const;

    // The commands of customcmd.txt, in file order; setting them writes every pair whose command
    // and response are both not empty, one "command","response" a line.
    std::vector<CommandPair> Commands() const;
    void SetCommands(const std::vector<CommandPair>& commands);

    // True when a key or a list is dirty.
    bool IsDirty() const;
    // Called after every change of a value or list, a load and a save: a front marks its unsaved
    // changes from IsDirty().
    void SetChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

    // The key's current value checked (CheckSettingValue), as a problem naming the key.
    std::vector<SettingsProblem> Check(const SettingKey& key) const;
    // Every key checked, in the order of the key table.
    std::vector<SettingsProblem> CheckAll() const;

    // The files holding changes that changed on disk since they were read.
    std::vector<SettingsProblem> ChangedOnDisk() const;

    struct SaveResult {
        // Nothing was written: values failed their checks, or a file changed on disk since it
        // was read (Load reads it again), or one could not be read at the load.
        bool refused = false;
        std::vector<SettingsProblem> problems;
        // The files written, by path.
        std::vector<std::string> written;
        bool ok() const { return !refused && problems.empty(); }
    };
    // Checks every key, then writes every file that holds a change: settings.txt with only the
    // lines of the changed keys rewritten (comments and every other line as read, readable by
    // its owner only), a changed list file whole. A file that cannot be written keeps its old
    // bytes and stays dirty; the others are written.
    SaveResult Save();
    // Writes one list file only, without the checks of the keys (the command editor saves the
    // commands at once).
    SaveResult SaveList(SettingsList list);

  private:
    struct FileState {
        std::string path;
        // The bytes read (empty for a missing file) and the current ones.
        std::string read;
        std::string current;
        bool existed = false;
        bool readable = true;
    };

    FileState& List(SettingsList list);
    const FileState& List(SettingsList list) const;
    // The file as it is on disk now differs from what was read.
    bool ChangedSinceRead(const FileState& state) const;
    // settings.txt is to be written: a key changed, or there is no file yet.
    bool SettingsDirty() const;
    // Why a file holding changes may not be written: unreadable at the load, or changed on disk.
    std::optional<SettingsProblem> WhyNotWritten(const FileState& state,
                                                 const SettingKey* key) const;
    // Writes the file atomically; on success it reads as written, on failure the problem is
    // added to result.
    bool WriteFile(FileState& state, const std::string& bytes, bool ownerOnly,
                   const SettingKey* key, SaveResult& result);
    void Changed() const;

    std::string folder_;
    FileState settings_;
    // The pairs as read and with the changes set.
    SettingsFile readFile_;
    SettingsFile file_;
    std::vector<FileState> lists_;
    std::vector<SettingsProblem> loadWarnings_;
    bool settingsExisted_ = false;
    std::function<void()> changed_;
};

}  // namespace quorvane
