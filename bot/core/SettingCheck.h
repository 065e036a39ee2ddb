#pragma once
// The check of a setting's value against its key in the key table, worded for the admin: every
// message names the field as the window shows it, the key, the value and the reason, e.g.
// Server port (cod_serverport) "28960x" is not a whole number from 1 to 65535.

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

class CodePage;
struct SettingKey;

// The key of that name, letter case ignored; nullptr for a name the table does not hold.
const SettingKey* FindSettingKey(std::string_view name);

// The known key nearest to a misspelt name (a few letters added, dropped or changed), or nullptr
// when none is near.
const SettingKey* ClosestSettingKey(std::string_view name);

// "NAME: unknown key, did you mean KEY?", or "NAME: unknown key" when no key is near.
std::string UnknownKeyMessage(std::string_view name);

// Why the stored value cannot be used for the key, or nothing when it can.
std::optional<std::string> CheckSettingValue(const SettingKey& key, std::string_view value);

// The key's field in a message: its label, the key in parentheses and the value in double quotes
// (left out for a secret).
std::string SettingFieldText(const SettingKey& key, std::string_view value);

// Why a text (UTF-8, as a front holds it) cannot be stored in the server's code page: the first
// character it lacks, which would become "?". what names the text, as SettingFieldText does.
std::optional<std::string> CheckCodePageText(const std::string& what, std::string_view utf8,
                                             const CodePage& codePage);

// A value as a front shows it (log_interval's milliseconds as seconds, "2500" as "2.5") and back:
// the stored text of a shown one, or the reason it has none, worded as CheckSettingValue's.
std::string ShownSettingValue(const SettingKey& key, std::string_view stored);
struct StoredValue {
    std::string value;
    // Empty when the shown value is good.
    std::string problem;
};
StoredValue StoredSettingValue(const SettingKey& key, std::string_view shown);

}  // namespace quorvane
