/*
 * Keeps the word list twice, as given and in lower case, and tests text against the lowered copy.
 * FromFile splits a file into lines and hands them to the constructor. FoundIn strips the text's
 * caret-digit colour codes and double quotes, lowers it, and stops at the first word found
 * anywhere inside it, so a word also matches inside a longer word.
 */
#include "tools/sim/BadWords.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quorvane::sim {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Without ^0 to ^9 and without double quotes.
std::string Plain(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A caret and the digit after it are skipped as a pair, so "^1da^2rn" becomes "darn"; a
        // caret at the end or before a non-digit stays.
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            ++i;
        } else if (text[i] != '"') {
            plain += text[i];
        }
    }
    return plain;
}

}  // namespace

BadWords::BadWords() : BadWords({"darn", "heck", "frak", "smeg", "gorram"}) {}

BadWords::BadWords(std::vector<std::string> words) {
    for (std::string& word : words) {
        if (!word.empty()) {
            // Both lists grow together only for non-empty entries, so lowered_ stays index-aligned
            // with words_.
            lowered_.push_back(Lower(word));
            words_.push_back(std::move(word));
        }
    }
}

BadWords BadWords::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the bad-word list " + path);
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> words;
    std::size_t start = 0;
    // `<=` lets an empty file, or a last line without LF, still be read once; the break below ends
    // the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Lines of spaces alone are skipped, but a word keeps its spaces, so " darn" is searched
        // with its leading space.
        if (line.find_first_not_of(' ') != std::string::npos) {
            words.push_back(line);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (words.empty()) {
        throw std::runtime_error("the bad-word list " + path + " holds no word");
    }
    return BadWords(std::move(words));
}

bool BadWords::FoundIn(const std::string& text) const {
    const std::string lowered = Lower(Plain(text));
    for (const std::string& word : lowered_) {
        if (lowered.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace quorvane::sim
