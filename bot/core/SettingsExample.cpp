/*
 * Builds the text of the example settings file from the key table. It writes a header that
 * explains the "key","value" format, then one section per page in a fixed order, with a last
 * section for keys whose page is empty. Each key gets its label, help and a description of its
 * kind, wrapped into comment lines of at most 96 characters, followed by its default as a
 * commented-out pair. Every line ends in CR LF.
 */
#include "bot/core/SettingsExample.h"

#include <string_view>
#include <vector>

#include "bot/core/SettingKeys.h"

namespace quorvane {
namespace {

constexpr const char* kNewLine = "\r\n";

std::string KindText(const SettingKey& key) {
    // Number and Port share the range text built from the key's minimum and maximum; Text breaks
    // out to the shared "Text." return below.
    switch (key.kind) {
        case SettingKind::Switch:
            return "1 on, 0 off.";
        case SettingKind::Number:
        case SettingKind::Port:
            return "A whole number from " + std::to_string(key.minimum) + " to " +
                   std::to_string(key.maximum) + ".";
        case SettingKind::FileInProgramFolder:
            return "A path; the default file is in the program's folder.";
        case SettingKind::Text:
            break;
    }
    return "Text.";
}

// The text cut at blanks into lines of at most 96 characters.
std::vector<std::string> Wrapped(const std::string& text) {
    constexpr std::size_t kWidth = 96;
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > kWidth) {
        // Cuts at the last blank at or before index 96. For example, a 100-character text with a
        // blank at 90 gives a 90-character line and a 9-character rest, because the blank itself
        // is dropped.
        std::size_t cut = rest.rfind(' ', kWidth);
        // A blank only at position 0 would push an empty line, so it is treated like no blank at
        // all and the text is cut hard at 96 characters.
        if (cut == std::string::npos || cut == 0) {
            cut = kWidth;
        }
        lines.push_back(rest.substr(0, cut));
        rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(rest);
    return lines;
}

}  // namespace

std::string SettingsExampleText() {
    std::string text;
    const auto line = [&text](const std::string& content) { text += content + kNewLine; };
    line("# settings.example.txt: every key Quorvane reads from settings.txt, with its default.");
    line(
        "# settings.txt holds one setting a line: \"key\",\"value\", both in double quotes, a "
        "comma");
    line("# between them; a value cannot hold a double quote. A key that is missing takes its");
    line("# default. Lines whose first character (after blanks) is # are comments: the bot keeps");
    line("# them where they are whenever it writes the file. To use a setting, copy its line into");
    line("# settings.txt without the # in front.");
    // The window's pages in their order, then the keys edited in settings.txt only.
    for (const char* page : {page::kSetup, page::kBroadcasts, page::kBadwords, page::kCommands,
                             page::kMisc, page::kModeration, page::kJournal, ""}) {
        line("");
        line("# ---- " + std::string(*page ? page : "List files") + " ----");
        // Only keys whose page is one of the eight listed values are written; the page is compared
        // by content, not by pointer.
        for (const SettingKey* key : kSettingKeys) {
            if (std::string_view(key->page) != page) {
                continue;
            }
            line("");
            for (const std::string& wrapped :
                 Wrapped(std::string(key->label) + ". " + key->help + " " + KindText(*key))) {
                line("# " + wrapped);
            }
            // The # sits right before the opening quote, so deleting just that character leaves a
            // readable pair.
            line("#\"" + std::string(key->name) + "\",\"" + key->defaultValue + "\"");
        }
    }
    return text;
}

}  // namespace quorvane
