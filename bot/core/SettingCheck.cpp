/*
 * Checks settings values and words the messages about them, naming each key by label and name and
 * quoting its value unless the key is secret. Keys are found by name, and a mistyped name gets the
 * nearest key by edit distance as a suggestion. Some keys are shown in a unit that the file stores
 * in smaller steps (seconds against milliseconds). For those, the shown and stored texts are
 * converted with the C locale.
 */
#include "bot/core/SettingCheck.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "bot/core/CodePage.h"
#include "bot/core/Conversions.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsFile.h"

namespace quorvane {
namespace {

char Lower(char c) {
    // The cast to unsigned char keeps bytes above 0x7F out of the negative range, where
    // std::tolower is undefined.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Letters added, dropped or changed to turn a into b, letter case ignored.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // Only one row of the table is kept. row[j] holds the distance from a's first i letters to b's
    // first j, and diagonal holds the previous row's value at j-1. For example, "cod_serverpot"
    // against "cod_serverport" gives 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The key's value in a message: a secret is not repeated.
std::string Shown(const SettingKey& key, std::string_view value) {
    if (key.masked || std::string_view(key.name) == key::cod_rconpassword.name) {
        return "";
    }
    return " \"" + std::string(value) + '"';
}

std::string Field(const SettingKey& key, std::string_view value) {
    return std::string(key.label) + " (" + key.name + ")" + Shown(key, value);
}

// The limits as a front shows them: 32767 ms as 32.767 s.
std::string ShownLimit(const SettingKey& key, int stored) {
    // The C locale writes a dot whatever the desktop uses, and 15 significant digits print 32767 /
    // 1000 as 32.767 with no rounding noise.
    return QLocale::c()
        .toString(static_cast<double>(stored) / key.storedPerShown, 'g', 15)
        .toStdString();
}

// A stored value is a whole number (of milliseconds where the front shows seconds); a shown one
// may have a fraction.
std::string NotANumber(const SettingKey& key, std::string_view value, bool shown) {
    // Take a key stored from 0 to 32767 ms: a shown value reads "is not a number from 0 to
    // 32.767", and a stored one "is not a whole number of milliseconds from 0 to 32767".
    if (shown && key.storedPerShown != 1) {
        return Field(key, value) + " is not a number from " + ShownLimit(key, key.minimum) +
               " to " + ShownLimit(key, key.maximum);
    }
    return Field(key, value) + " is not a whole number " +
           (key.storedPerShown == 1000 ? "of milliseconds " : "") + "from " +
           std::to_string(key.minimum) + " to " + std::to_string(key.maximum);
}

}  // namespace

std::string SettingFieldText(const SettingKey& key, std::string_view value) {
    return Field(key, value);
}

std::optional<std::string> CheckCodePageText(const std::string& what, std::string_view utf8,
                                             const CodePage& codePage) {
    if (const std::optional<std::string> missing = codePage.FirstMissing(utf8)) {
        return what + " holds \"" + *missing + "\", which the server's code page " +
               codePage.name() + " has no character for";
    }
    return std::nullopt;
}

const SettingKey* FindSettingKey(std::string_view name) {
    for (const SettingKey* key : kSettingKeys) {
        if (SettingKeysMatch(key->name, name)) {
            return key;
        }
    }
    return nullptr;
}

const SettingKey* ClosestSettingKey(std::string_view name) {
    const SettingKey* closest = nullptr;
    // Only a strictly smaller distance replaces the pick, so ties keep the earlier key in
    // kSettingKeys. The limit grows with the name: a 12-letter name accepts up to 3 edits, and a
    // 5-letter one up to 2.
    std::size_t best = std::max<std::size_t>(2, name.size() / 4) + 1;
    for (const SettingKey* key : kSettingKeys) {
        const std::size_t distance = EditDistance(name, key->name);
        if (distance < best) {
            best = distance;
            closest = key;
        }
    }
    return closest;
}

std::string UnknownKeyMessage(std::string_view name) {
    const SettingKey* closest = ClosestSettingKey(name);
    return std::string(name) + ": unknown key" +
           (closest ? std::string(", did you mean ") + closest->name + "?" : std::string());
}

std::optional<std::string> CheckSettingValue(const SettingKey& key, std::string_view value) {
    // These two checks come first and hold for every kind, because a quoted field ends at the next
    // double quote and a line break ends the field.
    if (value.find('"') != std::string_view::npos) {
        return Field(key, value) + " holds a double quote, which settings.txt cannot store";
    }
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        // An empty value is quoted in place of the real one, so the message itself stays on one
        // line.
        return Field(key, "") + " holds a line break, which settings.txt cannot store";
    }
    try {
        switch (key.kind) {
            case SettingKind::Number: {
                const int number = ToWholeNumber16(value);
                if (number < key.minimum || number > key.maximum) {
                    return NotANumber(key, value, false);
                }
                break;
            }
            case SettingKind::Port: {
                const int port = ToPortNumber(value);
                if (port < key.minimum || port > key.maximum) {
                    return NotANumber(key, value, false);
                }
                break;
            }
            case SettingKind::Switch:
                (void)ToSwitch(value);
                break;
            case SettingKind::Text:
            case SettingKind::FileInProgramFolder:
                break;
        }
    } catch (...) {
        // Any exception from the conversions lands here. A switch gets its own wording, and
        // numbers and ports get the range message.
        if (key.kind == SettingKind::Switch) {
            return Field(key, value) + " is not 1 (on) or 0 (off)";
        }
        return NotANumber(key, value, false);
    }
    if (std::string_view(key.name) == key::cod_codepage.name) {
        try {
            (void)CodePage::Named(std::string(value));
        } catch (...) {
            return Field(key, value) + " is not a code page this system knows";
        }
    }
    if (std::string_view(key.name) == key::cod_rconpassword.name &&
        value.find_first_of(" \t") != std::string_view::npos) {
        return Field(key, value) + " holds a blank, which game servers do not accept";
    }
    return std::nullopt;
}

std::string ShownSettingValue(const SettingKey& key, std::string_view stored) {
    if (key.storedPerShown == 1) {
        return std::string(stored);
    }
    try {
        // A stored "1500" with storedPerShown 1000 shows as "1.5"; a stored text that does not
        // convert is shown as it is.
        return ShownLimit(key, ToWholeNumber16(stored));
    } catch (...) {
        return std::string(stored);
    }
}

StoredValue StoredSettingValue(const SettingKey& key, std::string_view shown) {
    if (key.storedPerShown == 1) {
        const std::optional<std::string> problem = CheckSettingValue(key, shown);
        // With no unit to convert, the shown text is stored as typed, and the problem travels with
        // it, empty when there is none.
        return {std::string(shown), problem.value_or("")};
    }
    bool ok = false;
    const QString text = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
    // "1.5" seconds becomes 1500 ms. The C locale takes only a dot, so "1,5" fails with the
    // not-a-number message. The range is checked on the rounded value, the one that gets stored.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok) * key.storedPerShown;
    if (!ok || !std::isfinite(value) || std::round(value) < key.minimum ||
        std::round(value) > key.maximum) {
        return {std::string(shown), NotANumber(key, shown, true)};
    }
    return {std::to_string(static_cast<int>(std::round(value))), ""};
}

}  // namespace quorvane
