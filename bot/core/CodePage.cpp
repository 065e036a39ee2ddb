/*
 * Builds a code page by asking the system converter (MultiByteToWideChar on Windows, iconv
 * elsewhere) to decode each of the 256 byte values alone. From those results it derives a reverse
 * map and a lowercase table. A byte the converter cannot decode gets a private-use code point of
 * its own, so ToUtf8 and FromUtf8 carry it there and back. After Named returns, ToLower, ToUtf8,
 * FromUtf8 and FirstMissing read only these tables. UTF-8 input is walked by NextCodePoint, which
 * turns a malformed sequence into U+FFFD and moves on one byte.
 */
#include "bot/core/CodePage.h"

#include <QChar>
#include <optional>

#include "bot/core/BotError.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace quorvane {
namespace {

// An unmapped byte 0x81 becomes U+F781, and fromUnicode_ maps that back to 0x81.
constexpr char32_t kUnmappedBase = 0xF700;

// Decodes every byte value of the code page one at a time; nothing when the system does not know
// the code page.
std::optional<std::array<char32_t, 256>> DecodeAllBytes(const std::string& name) {
    std::array<char32_t, 256> decoded{};
#ifdef _WIN32
    // Names as windows-NNNN, cpNNNN or a bare number.
    std::string digits;
    // Only the digits are kept, so "windows-1251", "CP1251" and "1251" all give 1251.
    for (const char c : name) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    const UINT codePage = static_cast<UINT>(std::stoul(digits));
    CPINFO info;
    // GetCPInfo fails for a code page that Windows does not have.
    if (!GetCPInfo(codePage, &info)) {
        return std::nullopt;
    }
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        wchar_t wide[2];
        // MB_ERR_INVALID_CHARS makes an undefined byte fail instead of mapping to a default
        // character. A byte that gives two UTF-16 units is also treated as unmapped.
        const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, wide, 2);
        decoded[static_cast<std::size_t>(b)] =
            n == 1 ? static_cast<char32_t>(wide[0]) : kUnmappedBase + static_cast<char32_t>(b);
    }
#else
    iconv_t converter = iconv_open("UTF-32LE", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        // Resets the converter's shift state, so each byte is decoded alone with nothing carried
        // over from the previous one.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const std::size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
        // A result is accepted only when the one byte was consumed and exactly one UTF-32 unit
        // came out. A lead byte, or a byte that expands to several characters, stays unmapped.
        if (result == static_cast<std::size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4) {
            decoded[static_cast<std::size_t>(b)] = kUnmappedBase + static_cast<char32_t>(b);
        } else {
            decoded[static_cast<std::size_t>(b)] =
                static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
        }
    }
    iconv_close(converter);
#endif
    return decoded;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes for U+0080 to U+07FF: U+00E9 gives 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 text; a malformed sequence counts as one unknown character.
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos) {
    const auto byte = [&utf8](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = byte(pos);
    // The lead byte sets the length: 110xxxxx gives two, 1110xxxx three and 11110xxx four. A
    // continuation byte, or a byte from 0xF8 up, gives 0.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    // A bad lead byte, or a sequence cut off by the end of the text, moves on one byte and yields
    // U+FFFD, so every call moves pos forward.
    if (length == 0 || pos + length > utf8.size()) {
        ++pos;
        return 0xFFFD;
    }
    // Masks off the length bits of the lead byte: 0x7F >> 2 = 0x1F keeps five bits for a two-byte
    // lead, 0x0F for three and 0x07 for four.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // Each following byte must have the form 10xxxxxx. On the first that does not, only the
        // lead byte is consumed.
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    pos += length;
    return c;
}

}  // namespace

CodePage::CodePage() : CodePage(Named("windows-1252")) {}

CodePage::CodePage(std::string name) : name_(std::move(name)) {}

CodePage CodePage::Named(const std::string& name) {
    const std::optional<std::array<char32_t, 256>> decoded = DecodeAllBytes(name);
    if (!decoded) {
        throw BotError(kErrOtherFailure, "Unknown code page")
            .WithHint("cod_codepage \"" + name + "\", a code page the system does not know");
    }
    CodePage page(name);
    page.toUnicode_ = *decoded;
    // Counting down lets lower bytes overwrite higher ones, so where two bytes decode to one
    // character, the lowest byte is kept.
    for (int b = 255; b >= 0; --b) {
        // The lowest byte wins where two bytes stand for one character.
        page.fromUnicode_[page.toUnicode_[static_cast<std::size_t>(b)]] =
            static_cast<unsigned char>(b);
    }
    for (std::size_t b = 0; b < 256; ++b) {
        page.lower_[b] = static_cast<unsigned char>(b);
        // A capital becomes its small letter only when that letter is in the code page too;
        // otherwise the byte maps to itself. In windows-1252, 0xC9 (É) maps to 0xE9 (é).
        const char32_t lower = QChar::toLower(page.toUnicode_[b]);
        if (lower != page.toUnicode_[b]) {
            const auto found = page.fromUnicode_.find(lower);
            if (found != page.fromUnicode_.end()) {
                page.lower_[b] = found->second;
            }
        }
    }
    return page;
}

const CodePage& CodePage::Default() {
    // Built once, on the first call, and shared after that.
    static const CodePage windows1252;
    return windows1252;
}

std::string CodePage::ToLower(std::string_view bytes) const {
    std::string lower(bytes);
    for (char& c : lower) {
        c = static_cast<char>(lower_[static_cast<unsigned char>(c)]);
    }
    return lower;
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
    std::string utf8;
    // The reserve allows one and a half bytes per input byte; longer output simply grows the
    // string.
    utf8.reserve(bytes.size() + bytes.size() / 2);
    for (const char c : bytes) {
        AppendUtf8(utf8, toUnicode_[static_cast<unsigned char>(c)]);
    }
    return utf8;
}

std::string CodePage::FromUtf8(std::string_view utf8) const {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto found = fromUnicode_.find(NextCodePoint(utf8, pos));
        // A character the page lacks becomes '?', and so does a malformed sequence unless the page
        // holds U+FFFD.
        bytes += found != fromUnicode_.end() ? static_cast<char>(found->second) : '?';
    }
    return bytes;
}

std::optional<std::string> CodePage::FirstMissing(std::string_view utf8) const {
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        if (fromUnicode_.find(NextCodePoint(utf8, pos)) == fromUnicode_.end()) {
            // Returns the raw bytes of the missing character, or the single byte of a malformed
            // sequence.
            return std::string(utf8.substr(start, pos - start));
        }
    }
    return std::nullopt;
}

}  // namespace quorvane
