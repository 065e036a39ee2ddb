#pragma once
// The starter lists that ship with the program: bad words and the allowed words that real chat
// trips on, in English, and in Russian and Ukrainian for a server whose code page holds Cyrillic.
// They are kept in UTF-8 and handed out in the server's code page, for the window and the setup
// to offer when the admin's list is empty.

#include <string>
#include <vector>

namespace quorvane {

class CodePage;

struct StarterLists {
    std::vector<std::string> languages;  // "English", "Russian and Ukrainian"
    std::string badWords;                // bytes of the code page, CR LF line ends
    std::string allowWords;
};

// The folder that holds the shipped lists: "lists" beside the program (an installed folder, and the
// build's bin folder, which gets a copy), or the data folder of a system install
// (../share/quorvane/lists from the program). Empty when neither holds them.
std::string ShippedListsFolder(const std::string& programFolder);

// The lists of the folder that suit the code page, joined. A file that cannot be read is the
// error ReadWholeFile gives.
StarterLists ReadStarterLists(const std::string& folder, const CodePage& codePage);

// Writes the lists to the bad-word and the allowed-words file, each only where that file is
// missing or empty, so nothing an admin wrote is replaced. The paths written; an error of a write
// goes to the caller.
std::vector<std::string> WriteStarterLists(const StarterLists& lists,
                                           const std::string& badWordsPath,
                                           const std::string& allowWordsPath);

}  // namespace quorvane
