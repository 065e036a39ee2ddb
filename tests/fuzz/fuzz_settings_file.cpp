// Feeds arbitrary bytes to the settings file reader, as a hand-edited settings.txt could hold
// them. The reader may only fill the table or fail with its own error; a table it fills writes
// back and reads again to the same table. All in memory, through the functions the file reads and
// writes use, so the run is not held up by the disk.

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
    // Keys and values without quotes or line ends (which the format cannot hold) survive a write
    // and a read unchanged.
    const auto clean = [](const std::string& text) {
        return text.find_first_of("\"\r\n") == std::string::npos;
    };
    std::vector<quorvane::SettingEntry> expected;
    bool allClean = true;
    for (const auto& entry : store.entries()) {
        allClean = allClean && clean(entry.key) && clean(entry.value);
        if (!entry.key.empty()) {
            expected.push_back(entry);
        }
    }
    if (!allClean) {
        return 0;
    }
    quorvane::SettingsStore again;
    again.ReadSettingsText(store.SettingsText());
    if (again.entries().size() != expected.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (again.entries()[i].key != expected[i].key ||
            again.entries()[i].value != expected[i].value) {
            std::abort();
        }
    }
    return 0;
}
