#pragma once
// The 8-bit code page the game server writes its texts in (cod_codepage): which bytes are capital
// letters and what their small letters are, and the characters the bytes stand for, so chat,
// names and lists are compared without regard to case and shown right in the window. Everything
// else stays bytes.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvane {

class CodePage {
  public:
    // windows-1252, the default.
    CodePage();

    // The code page of that name as the system's converter knows it (windows-1251, CP1250,
    // ISO-8859-2, ...). An unknown name is an error that names the setting and the value.
    static CodePage Named(const std::string& name);

    // The shared windows-1252 code page, for texts that are ASCII by nature.
    static const CodePage& Default();

    const std::string& name() const { return name_; }

    // Each byte that is a capital letter of the code page as its small letter in the same code
    // page; every other byte unchanged.
    std::string ToLower(std::string_view bytes) const;

    // The bytes as UTF-8. A byte the code page does not map is kept as a code point of its own
    // (U+F700 + byte, in the private use area), so nothing is dropped and it converts back.
    std::string ToUtf8(std::string_view bytes) const;

    // UTF-8 text as bytes of the code page; a character the code page lacks becomes "?".
    std::string FromUtf8(std::string_view utf8) const;
    // The first character of the UTF-8 text that the code page lacks (FromUtf8 would make it
    // "?"), or nothing when it holds them all.
    std::optional<std::string> FirstMissing(std::string_view utf8) const;

  private:
    explicit CodePage(std::string name);

    std::string name_;
    std::array<char32_t, 256> toUnicode_{};
    std::array<unsigned char, 256> lower_{};
    std::unordered_map<char32_t, unsigned char> fromUnicode_;
};

}  // namespace quorvane
