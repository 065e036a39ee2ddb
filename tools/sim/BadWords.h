#pragma once
// The words that scripted players swear with: a list the simulator is given, or a small one of its
// own. A line of the log holds a bad word when its text, colour codes and double quotes taken out,
// holds one in any letter case.

#include <string>
#include <vector>

namespace quorvane::sim {

class BadWords {
  public:
    // The built-in list.
    BadWords();
    // `words` as given; empty entries are dropped.
    explicit BadWords(std::vector<std::string> words);

    // One word per line (LF or CR LF), as the bot's own list file; throws std::runtime_error when
    // the file cannot be read or holds no word.
    static BadWords FromFile(const std::string& path);

    const std::vector<std::string>& words() const { return words_; }
    bool FoundIn(const std::string& text) const;

  private:
    std::vector<std::string> words_;
    std::vector<std::string> lowered_;
};

}  // namespace quorvane::sim
