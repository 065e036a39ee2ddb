/*
 * Keeps an editable copy of settings.txt and of the list files it names, and writes back only what
 * changed. Load reads each file into a FileState, keeping the read bytes as the baseline and
 * current as the edited copy. It parses settings.txt into readFile_ (baseline) and file_ (edited),
 * gathering warnings as it goes. A key or list is dirty when its edited value differs from the
 * baseline. Save and SaveList write dirty files only if each was readable at load and is unchanged
 * on disk, then adopt the written bytes as the new baseline. Load, each edit that alters
 * something, and each save that passes its checks call changed_ when it is set.
 */
#include "bot/core/SettingsDocument.h"

#include <algorithm>

#include "bot/core/BotError.h"
#include "bot/core/ListInput.h"
#include "bot/core/SettingCheck.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/TextFiles.h"

namespace quorvane {
namespace {

// Used both to build SettingsPath and as the file label in warnings about settings.txt.
constexpr const char* kSettingsFileName = "settings.txt";

// The value of the key in the file, or its default.
std::string ValueIn(const SettingsFile& file, const SettingKey& key, const std::string& folder) {
    // Find gives an index at or past the end for an absent name, so the bounds test is also the
    // not-found test.
    const std::size_t index = file.Find(key.name);
    if (index < file.entries().size()) {
        return file.entries()[index].value;
    }
    // With no entry, a list-file key gets the folder, passed through FixTrailingSlash, put before
    // its bare default name; every other kind returns the default as it stands.
    return key.kind == SettingKind::FileInProgramFolder
               ? FixTrailingSlash(folder) + key.defaultValue
               : std::string(key.defaultValue);
}

// Splits at the last slash or backslash, so both separators work; "dir\\badwords.txt" gives
// "badwords.txt", and a path with neither comes back whole.
std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Described(const BotError& error) {
    return NumberAndDescription(error);
}

}  // namespace

// kCommands breaks to the final return, which also answers any value outside the listed cases.
const SettingKey& ListFileKey(SettingsList list) {
    switch (list) {
        case SettingsList::kBroadcasts:
            return key::chat_ads_adsfile;
        case SettingsList::kBadWords:
            return key::chat_swearbot_badwordfile;
        case SettingsList::kAllowedWords:
            return key::chat_swearbot_allowfile;
        case SettingsList::kCommands:
            break;
    }
    return key::chat_customcommandsfile;
}

// Collects the parser's bad lines and any key the table does not hold. The stable sort by line
// puts the warnings in file order, while two warnings on one line keep their order, bad-line ones
// first.
std::vector<SettingsProblem> SettingsFileWarnings(const SettingsFile& file) {
    std::vector<SettingsProblem> warnings;
    for (const SettingsFileLine& bad : file.BadLines()) {
        warnings.push_back({nullptr, kSettingsFileName, bad.line, bad.message});
    }
    for (std::size_t i = 0; i < file.entries().size(); ++i) {
        const std::string& name = file.entries()[i].key;
        // An entry with an empty key is not reported as unknown.
        if (!name.empty() && FindSettingKey(name) == nullptr) {
            warnings.push_back(
                {nullptr, kSettingsFileName, file.LineOf(i), UnknownKeyMessage(name)});
        }
    }
    std::stable_sort(
        warnings.begin(), warnings.end(),
        [](const SettingsProblem& a, const SettingsProblem& b) { return a.line < b.line; });
    return warnings;
}

std::string SettingsProblem::Text() const {
    if (file.empty()) {
        return message;
    }
    return file + (line > 0 ? " line " + std::to_string(line) : std::string()) + ": " + message;
}

// One FileState per entry of kSettingsLists; List indexes lists_ by the enum's value, so each
// value must be below that count.
SettingsDocument::SettingsDocument(std::string folder)
    : folder_(std::move(folder)), lists_(std::size(kSettingsLists)) {}

std::string SettingsDocument::SettingsPath() const {
    return FixTrailingSlash(folder_) + kSettingsFileName;
}

SettingsDocument::FileState& SettingsDocument::List(SettingsList list) {
    return lists_[static_cast<std::size_t>(list)];
}

const SettingsDocument::FileState& SettingsDocument::List(SettingsList list) const {
    return lists_[static_cast<std::size_t>(list)];
}

void SettingsDocument::Changed() const {
    if (changed_) {
        changed_();
    }
}

// Clears all warnings and rebuilds every FileState, file_ and readFile_ from disk, so edits not
// yet saved are lost.
void SettingsDocument::Load() {
    loadWarnings_.clear();
    // A file as it is on disk: missing is empty, unreadable is a warning.
    const auto read = [this](FileState& state, const SettingKey* key) {
        state.read.clear();
        state.existed = FileExists(state.path);
        state.readable = true;
        if (state.existed) {
            try {
                state.read = ReadFileBytes(state.path);
            } catch (...) {
                state.readable = false;
                loadWarnings_.push_back(
                    {key, FileName(state.path), 0,
                     "could not be read (" + Described(CurrentError()) + "); it is left as it is"});
            }
        }
        state.current = state.read;
    };

    settings_.path = SettingsPath();
    read(settings_, nullptr);
    // Keeps SettingsDirty true while the file is absent, so Save creates it even when no key was
    // changed.
    settingsExisted_ = settings_.existed;
    // Reset first, so a parse failure leaves an empty document in which every key reads its
    // default.
    readFile_ = SettingsFile();
    if (settings_.readable) {
        try {
            readFile_ = SettingsFile::Parse(settings_.read);
        } catch (const BotError& error) {
            settings_.readable = false;
            loadWarnings_.push_back({nullptr, error.hint(), 0,
                                     "a pair begun here has no value (" + Described(error) +
                                         "); the file is left as it is"});
        }
    }
    // file_ starts as a copy of the baseline; SetValue edits only file_, which is how IsDirty sees
    // a change.
    file_ = readFile_;
    for (SettingsProblem& warning : SettingsFileWarnings(readFile_)) {
        loadWarnings_.push_back(std::move(warning));
    }
    // A bad value of a known key, at its first line (the one that counts).
    for (const SettingKey* key : kSettingKeys) {
        // Only keys present in the file are checked here; a missing key's default is checked later
        // by CheckAll.
        const std::size_t index = readFile_.Find(key->name);
        if (index < readFile_.entries().size()) {
            if (const auto problem = CheckSettingValue(*key, readFile_.entries()[index].value)) {
                loadWarnings_.push_back(
                    {key, kSettingsFileName, readFile_.LineOf(index), *problem});
            }
        }
    }

    for (SettingsList list : kSettingsLists) {
        FileState& state = List(list);
        // Read through Value, so the path comes from the settings just loaded, or the folder plus
        // the default name when the key is absent.
        state.path = Value(ListFileKey(list));
        read(state, &ListFileKey(list));
        // Only the commands file gets a parse check at load; its pairs are thrown away. A failure
        // marks it unreadable, so Save never rewrites it from a partial reading.
        if (list == SettingsList::kCommands && state.readable && state.existed) {
            try {
                (void)ReadFieldPairs(WithoutByteOrderMark(state.read), FileName(state.path));
            } catch (const BotError& error) {
                state.readable = false;
                loadWarnings_.push_back({&ListFileKey(list), error.hint(), 0,
                                         "a command begun here has no response (" +
                                             Described(error) + "); the file is left as it is"});
            }
        }
    }
    Changed();
}

std::string SettingsDocument::Value(const SettingKey& key) const {
    return ValueIn(file_, key, folder_);
}

// Compared against the effective value, so setting an absent key to its default adds no entry and
// fires no callback.
void SettingsDocument::SetValue(const SettingKey& key, const std::string& value) {
    if (Value(key) == value) {
        return;
    }
    file_.Set(key.name, value);
    Changed();
}

// Compares effective values, defaults included: an absent key set to its default is not dirty, nor
// is a key edited back to its read value.
bool SettingsDocument::IsDirty(const SettingKey& key) const {
    return Value(key) != ValueIn(readFile_, key, folder_);
}

std::string SettingsDocument::ListPath(SettingsList list) const {
    return List(list).path;
}

std::string SettingsDocument::ListFileName(SettingsList list) const {
    return FileName(List(list).path);
}

const std::string& SettingsDocument::ListBytes(SettingsList list) const {
    return List(list).current;
}

void SettingsDocument::SetListBytes(SettingsList list, std::string bytes) {
    FileState& state = List(list);
    if (state.current == bytes) {
        return;
    }
    state.current = std::move(bytes);
    Changed();
}

bool SettingsDocument::IsDirty(SettingsList list) const {
    return List(list).current != List(list).read;
}

bool SettingsDocument::ListReadable(SettingsList list) const {
    return List(list).readable;
}

// A current text that does not parse yields an empty list rather than an error.
std::vector<CommandPair> SettingsDocument::Commands() const {
    try {
        const FileState& state = List(SettingsList::kCommands);
        return ReadFieldPairs(WithoutByteOrderMark(state.current), FileName(state.path));
    } catch (...) {
        return {};
    }
}

// Rebuilds the whole commands text from the pairs, each as "command","response" ending in CRLF. A
// pair with an empty side is dropped, so {"!rules", ""} disappears.
void SettingsDocument::SetCommands(const std::vector<CommandPair>& commands) {
    std::string text;
    for (const auto& [command, response] : commands) {
        if (!command.empty() && !response.empty()) {
            text += '"' + command + "\",\"" + response + "\"\r\n";
        }
    }
    SetListBytes(SettingsList::kCommands, std::move(text));
}

// Unlike SettingsDirty, does not count a missing settings.txt as a change.
bool SettingsDocument::IsDirty() const {
    for (const SettingKey* key : kSettingKeys) {
        if (IsDirty(*key)) {
            return true;
        }
    }
    for (SettingsList list : kSettingsLists) {
        if (IsDirty(list)) {
            return true;
        }
    }
    return false;
}

// Checks the effective value, so a missing key's default is checked too; the problem carries no
// file, so Text prints the message alone.
std::vector<SettingsProblem> SettingsDocument::Check(const SettingKey& key) const {
    if (const auto problem = CheckSettingValue(key, Value(key))) {
        return {{&key, "", 0, *problem}};
    }
    return {};
}

std::vector<SettingsProblem> SettingsDocument::CheckAll() const {
    std::vector<SettingsProblem> problems;
    for (const SettingKey* key : kSettingKeys) {
        for (SettingsProblem& problem : Check(*key)) {
            problems.push_back(std::move(problem));
        }
    }
    return problems;
}

// Absent now: changed only if it existed at load. Present now: changed if it did not exist or its
// bytes differ. A failed read counts as changed.
bool SettingsDocument::ChangedSinceRead(const FileState& state) const {
    if (!FileExists(state.path)) {
        return state.existed;
    }
    try {
        return !state.existed || ReadFileBytes(state.path) != state.read;
    } catch (...) {
        return true;
    }
}

bool SettingsDocument::SettingsDirty() const {
    if (!settingsExisted_) {
        return true;
    }
    for (const SettingKey* key : kSettingKeys) {
        if (IsDirty(*key)) {
            return true;
        }
    }
    return false;
}

// Unreadability is tested first, so a file that was unreadable and has also changed gets only the
// unreadable message.
std::optional<SettingsProblem> SettingsDocument::WhyNotWritten(const FileState& state,
                                                               const SettingKey* key) const {
    if (!state.readable) {
        return SettingsProblem{key, FileName(state.path), 0,
                               "could not be read when it was loaded, so it is not written; fix "
                               "it by hand and load it again"};
    }
    if (ChangedSinceRead(state)) {
        return SettingsProblem{key, FileName(state.path), 0,
                               "changed on disk since it was read; load it again (the changes "
                               "made here are then lost) and make them anew"};
    }
    return std::nullopt;
}

// Only dirty, readable files are tested, so the dereference always meets the changed-on-disk
// problem; unreadable files are left for Save to report.
std::vector<SettingsProblem> SettingsDocument::ChangedOnDisk() const {
    std::vector<SettingsProblem> changed;
    const auto test = [&](const FileState& state, bool dirty, const SettingKey* key) {
        if (dirty && state.readable && ChangedSinceRead(state)) {
            changed.push_back(*WhyNotWritten(state, key));
        }
    };
    test(settings_, SettingsDirty(), nullptr);
    for (SettingsList list : kSettingsLists) {
        test(List(list), IsDirty(list), &ListFileKey(list));
    }
    return changed;
}

// On success both read and current take the written bytes, so the file is no longer dirty. On
// failure the state is untouched and stays dirty.
bool SettingsDocument::WriteFile(FileState& state, const std::string& bytes, bool ownerOnly,
                                 const SettingKey* key, SaveResult& result) {
    try {
        WriteFileAtomically(state.path, bytes, ownerOnly);
        state.read = state.current = bytes;
        state.existed = true;
        result.written.push_back(state.path);
        return true;
    } catch (...) {
        // The description names the path already: "Could not write PATH: reason".
        result.problems.push_back({key, "", 0, CurrentError().description()});
        return false;
    }
}

// A bad value in any key, changed or not, refuses the whole save before anything is written, as
// does any dirty file that WhyNotWritten blocks.
SettingsDocument::SaveResult SettingsDocument::Save() {
    SaveResult result;
    result.problems = CheckAll();
    const bool settingsDirty = SettingsDirty();
    const auto blocked = [&](const FileState& state, bool dirty, const SettingKey* key) {
        if (dirty) {
            if (auto problem = WhyNotWritten(state, key)) {
                result.problems.push_back(std::move(*problem));
            }
        }
    };
    blocked(settings_, settingsDirty, nullptr);
    for (SettingsList list : kSettingsLists) {
        blocked(List(list), IsDirty(list), &ListFileKey(list));
    }
    if (!result.problems.empty()) {
        result.refused = true;
        return result;
    }
    if (settingsDirty) {
        // Only the changed keys' lines are written anew, on the file as it was read.
        SettingsFile out = readFile_;
        for (const SettingKey* key : kSettingKeys) {
            if (IsDirty(*key)) {
                out.Set(key->name, Value(*key));
            }
        }
        const std::string text = out.Text();
        // settings.txt is written owner-only; it holds values such as cod_rconpassword and the
        // masked notify_webhook_url. List files are not.
        if (WriteFile(settings_, text, /*ownerOnly=*/true, nullptr, result)) {
            settingsExisted_ = true;
            // Parsing the written text makes it the new baseline, so every key reads as clean.
            readFile_ = SettingsFile::Parse(text);
            file_ = readFile_;
        }
    }
    // The lists are written even when writing settings.txt failed; each failure is added to
    // result.problems.
    for (SettingsList list : kSettingsLists) {
        if (IsDirty(list)) {
            FileState& state = List(list);
            WriteFile(state, state.current, false, &ListFileKey(list), result);
        }
    }
    Changed();
    return result;
}

// Writes one list only, without checking the setting values, and refuses as Save does when the
// list was unreadable or has changed on disk.
SettingsDocument::SaveResult SettingsDocument::SaveList(SettingsList list) {
    SaveResult result;
    FileState& state = List(list);
    if (!IsDirty(list)) {
        return result;
    }
    if (auto problem = WhyNotWritten(state, &ListFileKey(list))) {
        result.problems.push_back(std::move(*problem));
        result.refused = true;
        return result;
    }
    WriteFile(state, state.current, false, &ListFileKey(list), result);
    Changed();
    return result;
}

}  // namespace quorvane
