/*
 * Finds the folder of shipped word lists, reads the bad-word and allowed-word lists of every
 * language the server's code page can hold, and writes them only into list files that have no
 * content yet. ShippedListsFolder recognises a folder by the first language's bad-word file.
 * ReadStarterLists converts each UTF-8 line to the code page and joins all suitable languages into
 * one text per list. WriteStarterLists then writes each joined text only where the admin's file is
 * missing or blank.
 */
#include "bot/core/ShippedLists.h"

#include "bot/core/CodePage.h"
#include "bot/core/TextFiles.h"

namespace quorvane {
namespace {

struct ShippedLanguage {
    const char* name;
    const char* badWords;
    const char* allowWords;
    bool cyrillic;
};

// The order matters: ShippedListsFolder looks only at the first entry's bad-word file, and a
// Cyrillic entry is skipped when the code page cannot hold Cyrillic.
constexpr ShippedLanguage kLanguages[] = {
    {"English", "badwords-en.txt", "allowwords-en.txt", false},
    {"Russian and Ukrainian", "badwords-ru-uk.txt", "allowwords-ru-uk.txt", true},
};

// The UTF-8 file's lines in the code page, each ended with CR LF; blank lines left out.
std::string InCodePage(const std::string& path, const CodePage& codePage) {
    std::string bytes;
    for (const std::string& line : SplitTextLines(ReadWholeFile(path))) {
        // A line of only spaces and tabs is dropped; " cat " is kept whole, blanks included.
        if (line.find_first_not_of(" \t") != std::string::npos) {
            bytes += codePage.FromUtf8(line) + "\r\n";
        }
    }
    return bytes;
}

bool MissingOrEmpty(const std::string& path) {
    // A file holding only blanks, line ends or a byte-order mark counts as empty, because
    // ReadWholeFile strips the mark.
    return !FileExists(path) ||
           ReadWholeFile(path).find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::string ShippedListsFolder(const std::string& programFolder) {
    const std::string program = FixTrailingSlash(programFolder);
    // Tried in order, so the folder beside the program wins when both hold the lists; the folder
    // is returned without an added separator.
    for (const std::string& folder : {program + "lists", program + "../share/quorvane/lists"}) {
        if (FileExists(FixTrailingSlash(folder) + kLanguages[0].badWords)) {
            return folder;
        }
    }
    return {};
}

StarterLists ReadStarterLists(const std::string& folder, const CodePage& codePage) {
    StarterLists lists;
    const std::string in = FixTrailingSlash(folder);
    for (const ShippedLanguage& language : kLanguages) {
        if (language.cyrillic && !codePage.HoldsCyrillic()) {
            continue;
        }
        lists.languages.emplace_back(language.name);
        lists.badWords += InCodePage(in + language.badWords, codePage);
        lists.allowWords += InCodePage(in + language.allowWords, codePage);
    }
    return lists;
}

std::vector<std::string> WriteStarterLists(const StarterLists& lists,
                                           const std::string& badWordsPath,
                                           const std::string& allowWordsPath) {
    std::vector<std::string> written;
    for (const auto& [path, bytes] :
         {std::pair{badWordsPath, lists.badWords}, std::pair{allowWordsPath, lists.allowWords}}) {
        // An empty joined list writes nothing, so a missing list file stays missing.
        if (!bytes.empty() && MissingOrEmpty(path)) {
            WriteFileAtomically(path, bytes, false);
            written.push_back(path);
        }
    }
    return written;
}

}  // namespace quorvane
