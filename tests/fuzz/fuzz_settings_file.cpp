// Feeds arbitrary bytes to the settings file reader, as a hand-edited settings.txt could hold
// them. The reader may only fill the table or fail with its own error; a table it fills writes
// back byte for byte, and with one value changed reads again to the same values. All in memory,
// through the functions the file reads and writes use, so the run is not held up by the disk.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bot/core/BotError.h"
#include "bot/core/SettingsStore.h"
#include "bot/core/TextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As ReadWholeFile hands the file's bytes to the reader: without a byte-order mark.
    const std::string_view file =
        quorvane::WithoutByteOrderMark({reinterpret_cast<const char*>(data), size});

    quorvane::SettingsStore store;
    try {
        store.ReadSettingsText(file);
    } catch (const quorvane::BotError& e) {
        // The reader's own error: input past end of file, naming the line.
        if (e.number() != quorvane::kErrInputPastEnd || e.hint().empty()) {
            std::abort();
        }
        return 0;
    }
    // Nothing set: the text written is the text read, byte for byte.
    if (store.SettingsText() != file) {
        std::abort();
    }
    // Keys and values without quotes or line ends (which the format cannot hold) survive a change
    // of one value, a write and a read; lines no pair was read from may be read as pairs then.
    const auto clean = [](const std::string& text) {
        return text.find_first_of("\"\r\n") == std::string::npos;
    };
    bool allClean = !store.entries().empty();
    for (const auto& entry : store.entries()) {
        allClean = allClean && clean(entry.key) && clean(entry.value);
    }
    if (!allClean || store.entries().front().key.empty()) {
        return 0;
    }
    quorvane::SettingsFile changed = store.file();
    changed.Set(changed.entries().front().key, "changed");
    const std::vector<quorvane::SettingEntry>& expected = changed.entries();
    const quorvane::SettingsFile again = quorvane::SettingsFile::Parse(changed.Text());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].key.empty()) {
            continue;
        }
        if (again.Find(expected[i].key) >= again.entries().size() ||
            again.entries()[again.Find(expected[i].key)].value !=
                changed.entries()[changed.Find(expected[i].key)].value) {
            std::abort();
        }
    }
    return 0;
}
